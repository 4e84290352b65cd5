/*
 * Returns ForecastServiceBase() as a string the caller owns.
 */
#include "forecast/forecast_state.h"
#include "shell/service_base.h"

namespace velmaro {

std::string ServiceBaseOfThisBuild() { return std::string(ForecastServiceBase()); }

}  // namespace velmaro
