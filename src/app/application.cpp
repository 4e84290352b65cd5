/*
 * Builds the program's parts in order and wires them together with callbacks: both windows reach
 * the refresh cycle, and the settings dialog reaches the main window, through lambdas that hold
 * this object's address.
 */
#include "app/application.h"

#include <QLocale>

#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

namespace velmaro {
namespace {

// Short weekday names in the user's language, as the system names them.
std::u16string WeekdayNameOfTheSystem(int isoWeekday) {
    return QLocale::system().dayName(isoWeekday, QLocale::ShortFormat).toStdU16String();
}

}  // namespace

// refresh_ reads setup_, so setup_ must stay declared before it.
Application::Application(ApplicationSetup setup)
    : setup_(std::move(setup)), refresh_(setup_.service, setup_.files, WeekdayNameOfTheSystem) {
    form2_ = std::make_unique<TForm2>(MainWindowServices{
        [this](ForecastView& view) { refresh_.Run(view); }, refresh_.Last(), setup_.boxes,
        setup_.openUrl, setup_.exitProcess, setup_.bootClock, setup_.trayAvailable,
        setup_.trayRetry, [this] { return refresh_.WeekPageUrl(); }});
    const RefreshFiles& files = refresh_.Files();
    form1_ = std::make_unique<TForm1>(SettingsDialogServices{
        files.settings, files.settingsDefaults, files.cityList, setup_.boxes,
        [this] { form2_->RefreshNow(); }, [this] { return refresh_.TakeCityList(); }});
    form2_->SetSettingsDialog(form1_.get());
}

// Defined here because the header only forward-declares the window classes, and unique_ptr needs
// the full types to delete them.
Application::~Application() = default;

std::vector<QWidget*> Application::Windows() const { return {form1_.get(), form2_.get()}; }

}  // namespace velmaro
