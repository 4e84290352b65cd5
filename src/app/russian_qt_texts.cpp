/*
 * Tries one translator on two folders in turn, stopping where loading and installing both succeed.
 */
#include "app/russian_qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmaro {

QTranslator* InstallRussianQtTexts(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    for (const QString& folder :
         {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QStringLiteral("qtbase_ru"), folder) &&
            QCoreApplication::installTranslator(translator))
            return translator;
    }
    // Without this, its parent would keep the unused translator until the application ends.
    delete translator;
    return nullptr;
}

}  // namespace velmaro
