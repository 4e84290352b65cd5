#include "forecast/forecast_client.h"
#include "shell/service_base.h"

namespace velmaro {

std::string ServiceBaseOfThisBuild() { return std::string(ForecastServiceBase()); }

}  // namespace velmaro
