#include <windows.h>

#include "server/stop_request.h"

namespace velmaro::service {
namespace {

HANDLE stopRequested = nullptr;
HANDLE stopDone = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
    SetEvent(stopRequested);
    // Returning ends the process at once after a close or log-off event.
    WaitForSingleObject(stopDone, 10'000);
    return TRUE;
}

}  // namespace

void PrepareForStopRequests() {
    stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stopDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void WaitForStopRequest() { WaitForSingleObject(stopRequested, INFINITE); }

void StopDone() { SetEvent(stopDone); }

}  // namespace velmaro::service
