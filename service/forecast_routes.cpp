/*
 * Maps request paths to answers and decides whether a forecast is given at once or waited for
 * elsewhere. Answer settles refusals, fixed texts and unknown week pages itself and passes the
 * rest to AnswerWithForecast, which replies directly when the source has something at hand and
 * otherwise queues a job on waits_ that may block until the deadline. Both ways end in Render,
 * which turns the forecast into body, content type and status for the form asked for. A request
 * gets one reply, from whichever branch or job ends its path.
 */
#include "forecast_routes.h"

#include "forecast/default_station.h"
#include "forecast_formats.h"

namespace velmaro::service {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kText = "text/plain";

// A station that the list does not name is shown by its code.
std::string NameOf(const StationNames& names, const std::string& station) {
    const auto found = names.find(station);
    return found != names.end() ? found->second : station;
}

HttpResponse Text(int status, std::string body, std::string note = {}) {
    return {status, kText, std::move(body), {}, std::move(note)};
}

}  // namespace

void ForecastRoutes::Answer(const HttpRequest& request, const HttpServer::Reply& reply) const {
    if (request.method != "GET" && request.method != "HEAD") {
        HttpResponse refused = Text(405, "Method Not Allowed\n");
        // HTTP requires a 405 answer to list the methods that are allowed.
        refused.headers.emplace_back("Allow", "GET, HEAD");
        reply(std::move(refused));
        return;
    }
    const std::string& path = request.path;
    const std::string station = request.Parameter("s");
    const std::string weekPages = "/forecasts5000/";
    // Has to come before the next test, which matches the same path without looking at the query.
    if (path == "/rppr.php" && request.HasParameter("itu")) {
        // The query "itu&s=CODE" asks for the week page tail instead of the payload.
        reply(Text(200, source_.Knows(station) ? station : ""));
    } else if (path == "/rppr.php") {
        AnswerWithForecast(station, Form::Payload, reply);
    } else if (path == "/rpprof.php" && station == kDefaultStationCode) {
        AnswerWithForecast(station, Form::OfficialText, reply);
    } else if (path == "/rpprof.php") {
        // Stations other than the default one get an empty text with status 200, not an error.
        reply({200, "text/plain; charset=windows-1251", {}, {}, {}});
    } else if (path == "/forecasts") {
        AnswerWithForecast(std::string(kDefaultStationCode), Form::WeekPage, reply);
    } else if (path.starts_with(weekPages)) {
        // Takes everything after the prefix: /forecasts5000/27612 gives 27612, and the bare prefix
        // gives an empty code.
        const std::string code = path.substr(weekPages.size());
        // Settled here because Render answers a week page without days with 503 and the advice to
        // try later, which would not help with an unknown code.
        if (!source_.Knows(code)) {
            reply({404,
                   kHtml,
                   NoForecastPage("Станция не найдена."),
                   {},
                   "station=" + code + " unknown"});
            return;
        }
        AnswerWithForecast(code, Form::WeekPage, reply);
    } else if (path == "/health") {
        reply(Text(200, "ok\n"));
    } else if (path == "/metrics" && metrics_) {
        reply({200, "text/plain; version=0.0.4; charset=utf-8", metrics_(), {}, {}});
    } else {
        reply(Text(404, "Not Found\n"));
    }
}

void ForecastRoutes::AnswerWithForecast(const std::string& station, Form form,
                                        const HttpServer::Reply& reply) const {
    if (auto ready = source_.Ready(station)) {
        reply(Render(station, form, *ready));
        return;
    }
    // Fixed before the job is queued, so that time spent in the queue counts towards the wait.
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    // The job copies the station, form and reply because this call may have returned before it
    // runs.
    const bool queued = waits_.Submit([this, station, form, reply, deadline] {
        reply(Render(station, form, source_.Forecast(station, deadline)));
    });
    // A job that was not queued will not answer, so the reply has to come from here.
    if (!queued) reply(Text(503, {}, "station=" + station + " busy: too many requests wait"));
}

HttpResponse ForecastRoutes::Render(const std::string& station, Form form,
                                    const ServedForecast& forecast) const {
    // Without a usable forecast the payload is empty: the program then says that
    // there is no data, or, when the provider cannot be had (503), that it cannot
    // connect.
    const int status = forecast.days.empty() && forecast.unavailable ? 503 : 200;
    switch (form) {
        case Form::Payload:
            return Text(status, ForecastPayload(forecast.days), forecast.note);
        case Form::OfficialText:
            return {status,
                    "text/plain; charset=windows-1251",
                    OfficialText(forecast.days),
                    {},
                    forecast.note};
        case Form::WeekPage:
            // A week page without days is a 503 even when the provider merely has no forecast for
            // the station; the payload is then an empty 200.
            if (forecast.days.empty())
                return {503,
                        kHtml,
                        NoForecastPage("Прогноз сейчас недоступен. Попробуйте позже."),
                        {},
                        forecast.note};
            return {200,
                    kHtml,
                    WeekPage(NameOf(names_, station), forecast.days, forecast.credit),
                    {},
                    forecast.note};
    }
    return Text(500, {});
}

}  // namespace velmaro::service
