#include <string>

#include "forecast/forecast_state.h"
#include "ui/velmaro_main.h"

int main(int argc, char** argv) {
    return velmaro::VelmaroMain(argc, argv, std::string(velmaro::ForecastServiceBase()));
}
