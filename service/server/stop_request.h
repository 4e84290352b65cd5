#pragma once

namespace velmaro::service {

// How the service learns that it is asked to stop: SIGTERM or SIGINT; on Windows
// Ctrl+C, Ctrl+Break, the console closing or the session ending.
// PrepareForStopRequests runs before any other thread starts.
void PrepareForStopRequests();
void WaitForStopRequest();
// Called once everything is released; Windows ends a closing console's programs as
// soon as they say they are done.
void StopDone();

}  // namespace velmaro::service
