#include <csignal>
#include <pthread.h>

#include "server/stop_request.h"

namespace velmaro::service {
namespace {

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

}  // namespace

// Blocked in every thread, the signals wait for sigwait instead of ending the process.
void PrepareForStopRequests() {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WaitForStopRequest() {
    const sigset_t signals = StopSignals();
    int received = 0;
    while (sigwait(&signals, &received) != 0) {
    }
}

void StopDone() {}

}  // namespace velmaro::service
