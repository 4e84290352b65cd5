/*
 * Supplies the two steps HttpProvider leaves to a provider: Request turns a station into the path
 * and query to fetch, and Parse turns the body into forecast days. MakeOpenMeteoProvider is the
 * way in, as the class has internal linkage.
 */
#include "provider/forecast_provider.h"
#include "provider/http_provider.h"
#include "provider/open_meteo.h"

namespace velmaro::service {
namespace {

class OpenMeteoProvider : public HttpProvider {
public:
    // The base is initialised before apiKey_ and takes access as an lvalue, so the key is moved
    // out only after that.
    OpenMeteoProvider(ProviderAccess access, ServiceMetrics& metrics, SayLine say)
        : HttpProvider(kOpenMeteo, access, metrics, std::move(say)),
          apiKey_(std::move(access.apiKey)) {}

private:
    UpstreamRequest Request(const std::string&, const StationLocation& place) override {
        std::string query = OpenMeteoQuery(place);
        // Joined with an ampersand, so OpenMeteoQuery's text must already hold a query.
        if (!apiKey_.empty()) query += "&apikey=" + apiKey_;
        return {query};
    }

    std::optional<ProviderForecast> Parse(const std::string& body,
                                          const StationLocation&) const override {
        return ParseOpenMeteoForecast(body);
    }

    std::string apiKey_;
};

}  // namespace

std::unique_ptr<ForecastProvider> MakeOpenMeteoProvider(ProviderAccess access,
                                                        ServiceMetrics& metrics, SayLine say) {
    return std::make_unique<OpenMeteoProvider>(std::move(access), metrics, std::move(say));
}

}  // namespace velmaro::service
