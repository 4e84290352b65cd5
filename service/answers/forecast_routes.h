#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "provider/forecast_source.h"
#include "server/http_server.h"
#include "stations/station_catalogue.h"
#include "worker_pool.h"

namespace velmaro::service {

// The program's requests (protocol/requests.h): the payload, the week page tail, the
// official text and the week pages; and /health and /metrics for operators. A request whose answer
// needs the provider waits on `waits`, kLongestWait at most. All three must outlive the routes.
class ForecastRoutes {
public:
    static constexpr std::chrono::seconds kLongestWait{15};
    // The pictograms change only with a new version of the service.
    static constexpr std::chrono::seconds kPictureFreshFor{24 * 60 * 60};

    // `metrics` gives the text of GET /metrics.
    ForecastRoutes(ForecastSource& source, const StationNames& names, WorkerPool& waits,
                   std::function<std::string()> metrics = {})
        : source_(source), names_(names), waits_(waits), metrics_(std::move(metrics)) {}

    void Answer(const HttpRequest& request, const HttpServer::Reply& reply) const;

private:
    enum class Form { Payload, OfficialText, WeekPage };
    void AnswerWithForecast(const HttpRequest& request, const std::string& station, Form form,
                            const HttpServer::Reply& reply) const;
    void AnswerWeekPage(const HttpRequest& request, const HttpServer::Reply& reply) const;
    static void AnswerPicture(const HttpRequest& request, const HttpServer::Reply& reply);
    HttpResponse Render(const std::string& station, Form form,
                        const ServedForecast& forecast) const;
    // Cache-Control and an ETag on a forecast; 304 when the client has it already.
    static HttpResponse Validated(HttpResponse response, std::chrono::seconds freshFor,
                                  const std::string& ifNoneMatch);

    ForecastSource& source_;
    const StationNames& names_;
    WorkerPool& waits_;
    std::function<std::string()> metrics_;
};

}  // namespace velmaro::service
