/*
 * Makes Tahoma and Arial resolvable, once per process: the static flag is set before the work, so
 * a failed attempt is not repeated.
 */
#include "ui/widgets/fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace velmaro {

void InstallFallbackFonts() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) return;
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QString::fromLatin1(file)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

}  // namespace velmaro
