#include <cstdlib>

#include "forecast/forecast_state.h"
#include "shell/service_base.h"

namespace velmaro {

// The end-to-end test runs its own service on a free port and names it here, so
// that two test runs on one machine never meet.
std::string ServiceBaseOfThisBuild() {
    const char* base = std::getenv("VELMARO_TEST_SERVICE_BASE");
    return base != nullptr ? base : std::string(ForecastServiceBase());
}

}  // namespace velmaro
