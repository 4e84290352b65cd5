// The program's refresh without its windows, for the shared-machine and site tests:
// run as a user of the machine, it finds (or starts) that user's own service exactly
// as the program does, or talks to the service address it is given as a program built
// for it does; it prints what the window would show and the week page's address, and
// ends with 0 when a forecast came.
//   refresh_probe [SERVICE_ADDRESS]
#include <iostream>
#include <string>

#include "platform/file_locations.h"
#include "refresh/forecast_view.h"
#include "refresh/refresh_cycle.h"
#include "refresh/service_endpoint.h"
#include "text/utf8.h"

namespace {

class PrintingView : public velmaro::ForecastView {
public:
    void SetDayCondition(int, std::int32_t) override {}
    void SetDayText(int day, const std::u16string& text) override {
        std::cout << "day " << day << ": " << velmaro::ToUtf8(text) << "\n";
        days |= 1 << day;
    }
    void SetStationName(const std::u16string& name) override {
        std::cout << "station: " << velmaro::ToUtf8(name) << "\n";
    }
    void ShowMessage(const std::u16string& message) override {
        std::cout << "message: " << velmaro::ToUtf8(message) << "\n";
        ++messages;
    }

    int days = 0;  // a bit for each day shown
    int messages = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const velmaro::SettingsLocation settings = velmaro::SettingsFileLocation();
    velmaro::RefreshCycle refresh(argc > 1 ? argv[1] : std::string(velmaro::kOwnService),
                                  {settings.file, velmaro::CityListFilePath(), settings.defaults},
                                  [](int) { return std::u16string(u"Пн"); });
    PrintingView view;
    refresh.Run(view);
    const auto weekPage = refresh.WeekPageUrl();
    std::cout << "week page: " << (weekPage ? velmaro::ToUtf8(*weekPage) : "none") << std::endl;
    return view.messages == 0 && view.days == 0b111 ? 0 : 1;
}
