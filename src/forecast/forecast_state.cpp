#include "forecast/forecast_state.h"

#include "text/utf8.h"

namespace velmaro {

ForecastState::ForecastState(std::string_view serviceBase)
    : WeeklyForecastUrl(FromUtf8(serviceBase) + u"/forecasts") {}

}  // namespace velmaro
