/*
 * Maps a request to its route, and a route to its metrics label, through one table searched from
 * the top. The order matters where two entries share a path: the week page tail stands before the
 * payload, which would otherwise take its requests too.
 */
#include "answers/routes.h"

#include "protocol/requests.h"

namespace velmaro::service {
namespace {

enum class Match { Exact, ExactWithTailFlag, Prefix };

struct RouteEntry {
    Route route;
    std::string_view path;
    Match match;
    std::string_view label;  // for the metrics
};

// Every route, the first that matches a request winning.
constexpr RouteEntry kRoutes[] = {
    {Route::WeekPageTail, kForecastPath, Match::ExactWithTailFlag, "week_page_tail"},
    {Route::Payload, kForecastPath, Match::Exact, "payload"},
    {Route::OfficialText, kOfficialTextPath, Match::Exact, "official_text"},
    {Route::FirstWeekPage, kFirstWeekPagePath, Match::Exact, "week_page"},
    {Route::WeekPage, kWeekPagesPath, Match::Prefix, "week_page"},
    {Route::Picture, kPicturesPath, Match::Prefix, "picture"},
    {Route::Health, "/health", Match::Exact, "health"},
    {Route::Metrics, "/metrics", Match::Exact, "metrics"},
};

bool Matches(const RouteEntry& entry, const HttpRequest& request) {
    switch (entry.match) {
        case Match::Exact:
            return request.path == entry.path;
        case Match::ExactWithTailFlag:
            return request.path == entry.path && request.HasParameter(kWeekPageTailFlag);
        // The bare prefix matches as well; whether what follows it names anything is left to the
        // route's handler.
        case Match::Prefix:
            return request.path.starts_with(entry.path);
    }
    return false;
}

}  // namespace

Route RouteOf(const HttpRequest& request) {
    for (const RouteEntry& entry : kRoutes)
        if (Matches(entry, request)) return entry.route;
    return Route::Unknown;
}

std::string_view RouteName(Route route) {
    // Two routes may share a label: both kinds of week page count as "week_page". Unknown has no
    // entry and falls through to "other".
    for (const RouteEntry& entry : kRoutes)
        if (entry.route == route) return entry.label;
    return "other";
}

}  // namespace velmaro::service
