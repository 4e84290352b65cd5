#pragma once

#include "http/forecast_client.h"
#include "settings/settings.h"

namespace velmaro {

// Sets the client's way to the service from the settings: directly when they say so,
// name no proxy host, or the service is on this machine (`serviceOnLoopback`: browsers
// never send loopback requests to a proxy, which would connect to its own loopback);
// else through the settings' proxy with their login. A proxy host that holds a login
// fails every request instead.
void ApplyConnectionSettings(ForecastClient& client, const Settings& settings,
                             bool serviceOnLoopback = false);

}  // namespace velmaro
