/*
 * Writes the service's log to standard output and counts the answers. The logger that
 * RequestLogger returns picks the counter by how the delivery ended, then builds the line and
 * hands it to Say, whose mutex keeps the lines of several threads apart.
 */
#include "start/service_log.h"

#include <iostream>

#include "answers/routes.h"
#include "start/log_text.h"

namespace velmaro::service {
namespace {

// What the log line of an answer says before its status when it was not sent.
std::string UnsentPrefix(HttpServer::Delivery delivery) {
    switch (delivery) {
        case HttpServer::Delivery::Sent:
            return {};
        case HttpServer::Delivery::ClientLeft:
            return "not sent, the client left: ";
        case HttpServer::Delivery::IdleTooLong:
            return "not sent, the connection was idle too long: ";
        case HttpServer::Delivery::Stopped:
            return "not sent, the service stopped: ";
        case HttpServer::Delivery::Failed:
            return "not sent, the connection failed: ";
    }
    return {};
}

}  // namespace

void ServiceLog::Say(const std::string& line) {
    const std::lock_guard lock(mutex_);
    // Escaped as a whole, so a caller's own line break would show as \x0A too.
    std::cout << LogSafe(line) << std::endl;
}

HttpServer::Logger ServiceLog::RequestLogger(ServiceMetrics& metrics) {
    // Captures this, so the ServiceLog must outlive the logger as well.
    return [this, &metrics](const HttpRequest& request, const HttpResponse& response,
                            HttpServer::Delivery delivery) {
        const auto route = RouteName(RouteOf(request));
        // An unsent answer raises only the other counter, though its line still shows the status.
        if (delivery == HttpServer::Delivery::Sent)
            metrics.CountRequest(route, response.status);
        else
            metrics.CountUnsent(route);
        Say(request.method + ' ' + request.target + ' ' + request.version + ' ' +
            UnsentPrefix(delivery) + std::to_string(response.status) +
            (response.note.empty() ? "" : " ") + response.note);
    };
}

}  // namespace velmaro::service
