#pragma once

#include <map>
#include <string>

#include <httplib.h>

#include "forecast_source.h"

namespace velmaro::service {

// Station code to the name the city list gives it, UTF-8.
using StationNames = std::map<std::string, std::string>;

// The program's requests: the payload and the week page tail (/rppr.php), the
// official text (/rpprof.php) and the week pages (/forecasts, /forecasts5000/CODE).
// Both must outlive the server.
void AddForecastRoutes(httplib::Server& server, ForecastSource& source, const StationNames& names);

// What the handler of the request being answered on this thread found out, for
// the log line; taken (and cleared) by the logger.
std::string TakeRequestNote();

}  // namespace velmaro::service
