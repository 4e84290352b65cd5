#pragma once

#include <string>

namespace velmaro {

// The forecast service this build of the program talks to: ForecastServiceBase()
// for the program itself; the end-to-end test's build takes it from the test.
std::string ServiceBaseOfThisBuild();

}  // namespace velmaro
