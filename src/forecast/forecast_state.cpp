/*
 * Sets up the refresh state around one service address.
 */
#include "forecast/forecast_state.h"

#include <utility>

#include "build_config.h"
#include "protocol/requests.h"

namespace velmaro {

std::string_view ForecastServiceBase() { return build::kForecastService; }

// ServiceBase must stay declared before WeeklyForecastUrl: the address is built from the member,
// as serviceBase has already been moved from.
ForecastState::ForecastState(std::string serviceBase)
    : ServiceBase(std::move(serviceBase)), WeeklyForecastUrl(FirstWeekPageAddress(ServiceBase)) {}

}  // namespace velmaro
