#include <cstdlib>
#include <string>

#include "app/velmaro_main.h"
#include "build_config.h"

// The program as the end-to-end and tray tests run it: they start their own service
// on a free port and name it here, so that two test runs on one machine never meet.
int main(int argc, char** argv) {
    const char* base = std::getenv("VELMARO_TEST_SERVICE_BASE");
    return velmaro::VelmaroMain(
        argc, argv, base != nullptr ? base : std::string(velmaro::ForecastServiceBase()));
}
