#pragma once

class QCoreApplication;
class QTranslator;

namespace velmaro {

// Qt's own texts in Russian, whatever the user's locale says, as the program speaks
// Russian alone: the message boxes' button, the edit fields' context menu, Qt's own
// messages. Qt's translation is looked for in translations/ beside the program (the
// Windows package ships it there), then in Qt's own folder (Debian's
// qt6-translations-l10n). The translation installed, owned by the application; null
// when neither has it, and Qt's English then stays.
QTranslator* InstallRussianQtTexts(QCoreApplication& application);

}  // namespace velmaro
