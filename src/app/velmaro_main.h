#pragma once

#include <string>

namespace velmaro {

// The whole program: the application object, the single instance, the two windows
// and the event loop; the exit code. `service` is the forecast service it talks to:
// ForecastServiceBase() for the program ("own", the user's own service, unless the
// build names one), the test's own service or "own" for the test build.
int VelmaroMain(int& argc, char** argv, const std::string& service);

}  // namespace velmaro
