#pragma once

#include <mutex>
#include <string>

#include "server/http_server.h"
#include "service_metrics.h"

namespace velmaro::service {

// The service's log on standard output: one line a request and the lines the service
// has to say of its own, whole from several threads, nothing a client sent able to
// forge a line.
class ServiceLog {
public:
    void Say(const std::string& line);

    // Logs each answer (or why it was not sent) and counts it by route in `metrics`,
    // which must outlive the logger.
    HttpServer::Logger RequestLogger(ServiceMetrics& metrics);

private:
    std::mutex mutex_;
};

}  // namespace velmaro::service
