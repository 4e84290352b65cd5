#pragma once

#include <string_view>

#include "server/http_server.h"

namespace velmaro::service {

// What a request asks for, by its path: the program's requests (protocol/requests.h),
// the pictograms of the week pages, and an operator's health and metrics.
enum class Route {
    WeekPageTail,
    Payload,
    OfficialText,
    FirstWeekPage,
    WeekPage,
    Picture,
    Health,
    Metrics,
    Unknown,
};

// Where the week pages find their pictograms.
inline constexpr std::string_view kPicturesPath = "/pictures/";

// The route of a request; Unknown for a path of none.
Route RouteOf(const HttpRequest& request);

// The route's name as the metrics label it.
std::string_view RouteName(Route route);

}  // namespace velmaro::service
