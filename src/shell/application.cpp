/*
 * Builds the program's objects and ties them together: the state and client come first, then the
 * main window that works on them, then the settings dialog.
 */
#include "shell/application.h"

#include "settings/Unit1.h"
#include "shell/Unit2.h"

namespace velmaro {

Application::Application(ApplicationSetup setup)
    : setup_(std::move(setup)), state_(setup_.serviceBase), client_(setup_.serviceBase) {
    form2_ = std::make_unique<TForm2>(MainWindowServices{
        state_, client_, setup_.files, setup_.boxes, setup_.openUrl, setup_.exitProcess,
        setup_.bootClock, setup_.trayAvailable, setup_.trayRetry});
    // The dialog's callback refreshes the forecast through form2_, so the main window must exist
    // whenever the dialog calls it.
    form1_ = std::make_unique<TForm1>(SettingsDialogServices{
        setup_.files.settings, setup_.files.settingsDefaults, setup_.files.cityList, setup_.boxes,
        [this] { form2_->Timer1Timer(); }});
    form2_->SetSettingsDialog(form1_.get());
}

// Defined here, where both form classes are complete, as unique_ptr needs that to delete them.
Application::~Application() = default;

}  // namespace velmaro
