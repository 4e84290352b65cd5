/*
 * Fetches forecasts from MET Norway while keeping each station's last good answer in memory, with
 * its Last-Modified text and a deadline. Until the deadline the kept body is parsed again in place
 * of a call; after it, the kept Last-Modified makes the next request conditional. A 304 is turned
 * into a 200 with the kept body and a new deadline, so later steps need not know the difference.
 * The kept answers are shared by these steps under one mutex, which is not held while a body is
 * parsed.
 */
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "provider/forecast_provider.h"
#include "provider/http_provider.h"
#include "provider/met_norway.h"

namespace velmaro::service {
namespace {

using std::chrono::steady_clock;
using std::chrono::system_clock;

// An HTTP date, "Sat, 19 Dec 2026 21:15:32 GMT"; nothing for anything else.
std::optional<std::chrono::sys_seconds> HttpDate(const std::string& text) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char weekday[4] = {}, month[4] = {}, zone[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // The widths of three leave room for the terminating zero in the four-character arrays. All
    // eight fields must be read, though the weekday is not compared with the date; a second of 60
    // is allowed for a leap second.
    if (std::sscanf(text.c_str(), "%3s, %d %3s %d %d:%d:%d %3s", weekday, &day, month, &year, &hour,
                    &minute, &second, zone) != 8 ||
        std::strcmp(zone, "GMT") != 0 || hour > 23 || minute > 59 || second > 60 || hour < 0 ||
        minute < 0 || second < 0)
        return std::nullopt;
    for (unsigned m = 0; m < 12; ++m) {
        if (std::strcmp(month, kMonths[m]) != 0) continue;
        // The table counts from 0 and chrono months from 1, so "Dec" at index 11 becomes month 12.
        // A date that does not exist, such as 30 February, is refused below.
        const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(m + 1),
                                               std::chrono::day(unsigned(day))};
        if (!date.ok()) return std::nullopt;
        return std::chrono::sys_days(date) + std::chrono::hours(hour) +
               std::chrono::minutes(minute) + std::chrono::seconds(second);
    }
    return std::nullopt;
}

// MET Norway's Locationforecast, as its terms ask: the identifying User-Agent of every
// call, no call for a station before its last answer's Expires, and after it a call
// with If-Modified-Since that a 304 answers with the answer kept.
class MetNorwayProvider : public HttpProvider {
public:
    // An Expires further off than this is taken as this far.
    static constexpr std::chrono::hours kLongestExpiry{6};
    static constexpr std::size_t kMostAnswersKept = 4096;

    MetNorwayProvider(ProviderAccess access, ServiceMetrics& metrics, SayLine say)
        : HttpProvider(kMetNorway, std::move(access), metrics, std::move(say)) {}

private:
    // The body is kept as text and parsed on each use. The deadline is on the steady clock, so
    // changes to the system's time do not move it.
    struct Kept {
        std::string body;
        std::string lastModified;
        steady_clock::time_point expires;
    };

    UpstreamRequest Request(const std::string& station, const StationLocation& place) override {
        UpstreamRequest request{MetNorwayQuery(place)};
        const std::lock_guard lock(mutex_);
        // An answer past its deadline is still used here: its Last-Modified is what allows a 304.
        // A station with no kept answer, or one that came without that header, gets an
        // unconditional request.
        const auto found = answers_.find(station);
        if (found != answers_.end() && !found->second.lastModified.empty())
            request.headers.push_back("If-Modified-Since: " + found->second.lastModified);
        return request;
    }

    std::optional<ProviderForecast> Parse(const std::string& body,
                                          const StationLocation& place) const override {
        // Stations whose offset the file does not give: the sun's, by the longitude.
        const int offset = place.utcOffsetMinutes
                               ? *place.utcOffsetMinutes * 60
                               : static_cast<int>(std::lround(place.longitude / 15)) * 3600;
        return ParseMetNorwayForecast(body, place.altitude, offset);
    }

    std::optional<FetchOutcome> WithoutCall(const std::string& station,
                                            const StationLocation& place) override {
        std::string body;
        {
            // Only the copy of the body is made under the lock, so parsing does not hold up other
            // stations.
            const std::lock_guard lock(mutex_);
            const auto found = answers_.find(station);
            if (found == answers_.end() || steady_clock::now() >= found->second.expires)
                return std::nullopt;
            body = found->second.body;
        }
        // The kept body is dressed as a fresh 200 so that it goes through the same reading as an
        // answer from a call. If it gives no forecast, nothing is returned.
        UpstreamAnswer answer;
        answer.status = 200;
        answer.body = std::move(body);
        FetchOutcome outcome = Understood(answer, place);
        if (!outcome.forecast) return std::nullopt;
        // Set although there is a forecast, to tell that it came from the kept answer and not from
        // a call.
        outcome.upstream.error = "its answer of before, not to be asked again until it expires";
        return outcome;
    }

    void Received(const std::string& station, UpstreamAnswer& answer) override {
        const auto expires = HttpDate(answer.expires);
        // The time left is measured on the system clock, since Expires is a calendar time, and
        // then added to the steady clock. An Expires 30 minutes ahead gives 30 minutes and one 9
        // hours ahead gives 6. One that is past, absent or unreadable leaves no time, so the
        // answer is not reused without a call.
        const auto left = expires ? std::min<system_clock::duration>(*expires - system_clock::now(),
                                                                     kLongestExpiry)
                                  : system_clock::duration::zero();
        const std::lock_guard lock(mutex_);
        const auto found = answers_.find(station);
        if (answer.status == 304 && found != answers_.end()) {
            // Not modified: the answer kept is the provider's still.
            answer.status = 200;
            answer.body = found->second.body;
            // Only the deadline is renewed; the kept body and its Last-Modified stay as they were.
            found->second.expires =
                steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(left);
            return;
        }
        // Other statuses, including a 304 with nothing kept, leave the kept answers untouched, so
        // a failed call does not lose the last good one.
        if (answer.status != 200) return;
        // A new station that finds the map full empties it. The others then merely lose their kept
        // answers and are asked for in full next time; replacing a station already there does not
        // trigger this.
        if (answers_.size() >= kMostAnswersKept && found == answers_.end()) answers_.clear();
        answers_[station] = {
            answer.body, answer.lastModified,
            steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(left)};
    }

    std::mutex mutex_;
    std::unordered_map<std::string, Kept> answers_;
};

}  // namespace

std::unique_ptr<ForecastProvider> MakeMetNorwayProvider(ProviderAccess access,
                                                        ServiceMetrics& metrics, SayLine say) {
    return std::make_unique<MetNorwayProvider>(std::move(access), metrics, std::move(say));
}

}  // namespace velmaro::service
