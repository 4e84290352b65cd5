/*
 * Runs VelmaroMain with the built-in service base and returns its status.
 */
#include <string>

#include "app/velmaro_main.h"
#include "build_config.h"

int main(int argc, char** argv) {
    return velmaro::VelmaroMain(argc, argv, std::string(velmaro::ForecastServiceBase()));
}
