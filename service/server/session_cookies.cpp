#include "server/session_cookies.h"

#include <string>

namespace velmaro::service {

void SessionCookies::Answer(const HttpRequest& request, const HttpServer::Reply& reply) {
    const unsigned session = request.Header("Cookie").empty() ? ++sessions_ : 0;
    handler_(request, [reply, session](HttpResponse response) {
        if (session != 0)
            response.headers.emplace_back(
                "Set-Cookie", "velmaro_session=" + std::to_string(session) + "; Path=/");
        reply(std::move(response));
    });
}

}  // namespace velmaro::service
