#include <string>

#include "build_config.h"
#include "ui/velmaro_main.h"

int main(int argc, char** argv) {
    return velmaro::VelmaroMain(argc, argv, std::string(velmaro::ForecastServiceBase()));
}
