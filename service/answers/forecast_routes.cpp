/*
 * Answers HTTP requests by route and hands each response to the reply callback. Requests for a
 * forecast meet in AnswerWithForecast, which replies at once when the source has one ready and
 * otherwise from a task on the worker pool, after Answer may have returned. Render turns the
 * forecast into the form asked for, and Validated then adds the caching headers or cuts the answer
 * down to a 304.
 */
#include "answers/forecast_routes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "answers/forecast_formats.h"
#include "answers/pictograms.h"
#include "answers/routes.h"
#include "answers/week_page.h"
#include "protocol/conditions.h"
#include "protocol/requests.h"
#include "stations/default_station.h"
#include "text/fnv1a.h"

namespace velmaro::service {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kText = "text/plain";

// A station without a name is shown by its code, so a page title is not left without its station.
std::string NameOf(const StationNames& names, const std::string& station) {
    const auto found = names.find(station);
    return found != names.end() ? found->second : station;
}

HttpResponse Text(int status, std::string body, std::string note = {}) {
    return {status, kText, std::move(body), {}, std::move(note)};
}

}  // namespace

void ForecastRoutes::Answer(const HttpRequest& request, const HttpServer::Reply& reply) const {
    // Checked before the route, so another method gets 405 on every path, unknown ones included.
    if (request.method != "GET" && request.method != "HEAD") {
        HttpResponse refused = Text(405, "Method Not Allowed\n");
        refused.headers.emplace_back("Allow", "GET, HEAD");
        reply(std::move(refused));
        return;
    }
    const std::string station = request.Parameter(kStationParameter);
    switch (RouteOf(request)) {
        case Route::WeekPageTail:
            // Only a code the source knows is echoed; any other text from the query gets a 200
            // with an empty body.
            return reply(Text(200, source_.Knows(station) ? station : ""));
        case Route::Payload:
            return AnswerWithForecast(request, station, Form::Payload, reply);
        case Route::OfficialText:
            // Only the default station has an official text; the others get none.
            if (station != DefaultStationCode)
                return reply({200, "text/plain; charset=windows-1251", {}, {}, {}});
            return AnswerWithForecast(request, station, Form::OfficialText, reply);
        case Route::FirstWeekPage:
            // The station parameter is ignored here: this page is the default station's.
            return AnswerWithForecast(request, std::string(DefaultStationCode), Form::WeekPage,
                                      reply);
        case Route::WeekPage:
            return AnswerWeekPage(request, reply);
        case Route::Picture:
            return AnswerPicture(request, reply);
        case Route::Health:
            return reply(Text(200, "ok\n"));
        case Route::Metrics:
            // Calling an empty std::function would throw, so routes built without metrics answer
            // 404 here.
            if (metrics_)
                return reply({200, "text/plain; version=0.0.4; charset=utf-8", metrics_(), {}, {}});
            break;
        case Route::Unknown:
            break;
    }
    reply(Text(404, "Not Found\n"));
}

void ForecastRoutes::AnswerWeekPage(const HttpRequest& request,
                                    const HttpServer::Reply& reply) const {
    // RouteOf has matched the prefix, so the path is at least that long and substr cannot throw;
    // the bare prefix gives an empty code.
    const std::string code = request.path.substr(kWeekPagesPath.size());
    // An unknown code ends here and takes no place among the waiting requests.
    if (!source_.Knows(code)) {
        reply({404,
               kHtml,
               NoForecastPage({}, "Станция " + code + " не найдена.",
                              "Выберите станцию из списка городов в настройках Velmaro и "
                              "откройте прогноз на неделю из окна программы."),
               {},
               "station=" + code + " unknown"});
        return;
    }
    AnswerWithForecast(request, code, Form::WeekPage, reply);
}

void ForecastRoutes::AnswerWithForecast(const HttpRequest& request, const std::string& station,
                                        Form form, const HttpServer::Reply& reply) const {
    const std::string ifNoneMatch = request.Header("If-None-Match");
    // A ready forecast is answered on the calling thread, without a place in the pool.
    if (auto ready = source_.Ready(station)) {
        reply(Validated(Render(station, form, *ready), ready->freshFor, ifNoneMatch));
        return;
    }
    // Set before queueing, so time spent in the queue counts: a task that starts after 4 s leaves
    // the source 11 of the 15 s.
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    // The task may run after this call has returned, so it holds its own copies of the station,
    // the reply and the If-None-Match value instead of references to the request.
    const bool queued = waits_.Submit([this, station, form, reply, deadline, ifNoneMatch] {
        const ServedForecast forecast = source_.Forecast(station, deadline);
        reply(Validated(Render(station, form, forecast), forecast.freshFor, ifNoneMatch));
    });
    // A refused task will not reply, so the 503 has to be sent from here.
    if (!queued) reply(Text(503, {}, "station=" + station + " busy: too many requests wait"));
}

void ForecastRoutes::AnswerPicture(const HttpRequest& request, const HttpServer::Reply& reply) {
    // Paths are compared with the names PictureTarget builds for the pages, so links and route
    // stay in step: "/pictures/condition-01.svg" is condition 1, while "/pictures/condition-1.svg"
    // gets 404.
    for (std::int32_t condition = 1; condition <= kConditionCount; ++condition) {
        if (request.path != PictureTarget(condition)) continue;
        reply(Validated({200, "image/svg+xml", std::string(ConditionPictogram(condition)), {}, {}},
                        kPictureFreshFor, request.Header("If-None-Match")));
        return;
    }
    reply(Text(404, "Not Found\n"));
}

HttpResponse ForecastRoutes::Validated(HttpResponse response, std::chrono::seconds freshFor,
                                       const std::string& ifNoneMatch) {
    // An error must not be stored, or a client could go on showing it once a forecast is to be
    // had.
    if (response.status != 200) {
        response.headers.emplace_back("Cache-Control", "no-store");
        return response;
    }
    // The same forecast gives the same tag.
    const std::uint64_t hash = Fnv1a(response.body);
    // Two quotes, 16 hex digits padded with zeros and the closing null take 19 of the 24 bytes.
    char tag[24];
    std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(hash));
    response.headers.emplace_back("ETag", tag);
    // A negative freshness becomes max-age=0.
    response.headers.emplace_back(
        "Cache-Control", "max-age=" + std::to_string(std::max<long long>(0, freshFor.count())));
    // The headers are added above, so a 304 carries the same tag and a renewed max-age; only the
    // body is dropped. Without an If-None-Match value the comparison fails, as a tag is never
    // empty.
    if (ifNoneMatch == tag || ifNoneMatch == "*") {
        response.status = 304;
        response.body.clear();
    }
    return response;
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
            // The page needs one day where the payload needs three: with two days the page shows
            // both and the payload is empty. With none the page is a 503 even when the provider is
            // not marked unavailable.
            if (forecast.days.empty())
                return {503,
                        kHtml,
                        NoForecastPage(NameOf(names_, station),
                                       "Прогноз сейчас недоступен: служба прогнозов не "
                                       "получила его от поставщика погоды.",
                                       "Проверьте подключение к интернету и настройки "
                                       "прокси-сервера в Velmaro, затем обновите страницу "
                                       "через минуту."),
                        {},
                        forecast.note};
            return {200,
                    kHtml,
                    WeekPage(NameOf(names_, station), forecast.days, forecast.origin),
                    {},
                    forecast.note};
    }
    // Reached only by a value outside the enumerators, as every case above returns.
    return Text(500, {});
}

}  // namespace velmaro::service
