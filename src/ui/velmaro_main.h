#pragma once

#include <string>

namespace velmaro {

// The whole program: the application object, the single instance, the two windows
// and the event loop; the exit code. serviceBase is the forecast service it talks
// to: ForecastServiceBase() for the program, the test's own service for the test
// build.
int VelmaroMain(int& argc, char** argv, const std::string& serviceBase);

}  // namespace velmaro
