#include "forecast/forecast_state.h"

#include <utility>

#include "text/utf8.h"

namespace velmaro {

std::string_view ForecastServiceBase() { return VELMARO_FORECAST_SERVICE; }

ForecastState::ForecastState(std::string serviceBase)
    : ServiceBase(std::move(serviceBase)),
      WeeklyForecastUrl(FromUtf8(ServiceBase) + u"/forecasts") {}

}  // namespace velmaro
