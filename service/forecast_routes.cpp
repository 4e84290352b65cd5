#include "forecast_routes.h"

#include <utility>

#include "forecast/default_station.h"
#include "forecast_formats.h"

namespace velmaro::service {
namespace {

thread_local std::string requestNote;

std::string NameOf(const StationNames& names, const std::string& station) {
    const auto found = names.find(station);
    return found != names.end() ? found->second : station;
}

ServedForecast ForecastOf(ForecastSource& source, const std::string& station) {
    ServedForecast forecast = source.Forecast(station);
    requestNote = forecast.note;
    return forecast;
}

void SendWeekPage(ForecastSource& source, const StationNames& names, const std::string& station,
                  httplib::Response& response) {
    const char* html = "text/html; charset=utf-8";
    if (!source.Knows(station)) {
        response.status = 404;
        response.set_content(NoForecastPage("Станция не найдена."), html);
        requestNote = "station=" + station + " unknown";
        return;
    }
    const ServedForecast forecast = ForecastOf(source, station);
    if (forecast.days.empty()) {
        response.status = 503;
        response.set_content(NoForecastPage("Прогноз сейчас недоступен. Попробуйте позже."), html);
        return;
    }
    response.set_content(WeekPage(NameOf(names, station), forecast.days, forecast.credit), html);
}

}  // namespace

std::string TakeRequestNote() { return std::exchange(requestNote, std::string()); }

void AddForecastRoutes(httplib::Server& server, ForecastSource& source, const StationNames& names) {
    // The query "itu&s=CODE" asks for the week page tail instead of the payload.
    // With no forecast at hand the payload is empty: the program then says that
    // there is no data, rather than sending the user to their proxy settings.
    server.Get(
        "/rppr.php", [&source](const httplib::Request& request, httplib::Response& response) {
            const std::string station = request.get_param_value("s");
            if (request.has_param("itu")) {
                response.set_content(source.Knows(station) ? station : "", "text/plain");
                return;
            }
            response.set_content(ForecastPayload(ForecastOf(source, station).days), "text/plain");
        });
    server.Get("/rpprof.php", [&source](const httplib::Request& request,
                                        httplib::Response& response) {
        const std::string station = request.get_param_value("s");
        const std::string text =
            station == kDefaultStationCode ? OfficialText(ForecastOf(source, station).days) : "";
        response.set_content(text, "text/plain; charset=windows-1251");
    });
    server.Get("/forecasts",
               [&source, &names](const httplib::Request&, httplib::Response& response) {
                   SendWeekPage(source, names, std::string(kDefaultStationCode), response);
               });
    server.Get(R"(/forecasts5000/(.*))",
               [&source, &names](const httplib::Request& request, httplib::Response& response) {
                   SendWeekPage(source, names, request.matches[1], response);
               });
}

}  // namespace velmaro::service
