#include "forecast/forecast_state.h"

#include <utility>

#include "build_config.h"
#include "text/utf8.h"

namespace velmaro {

std::string_view ForecastServiceBase() { return build::kForecastService; }

ForecastState::ForecastState(std::string serviceBase)
    : ServiceBase(std::move(serviceBase)),
      WeeklyForecastUrl(FromUtf8(ServiceBase) + u"/forecasts") {}

}  // namespace velmaro
