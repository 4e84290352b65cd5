/*
 * Drives the forecast cache with a fake provider and two clocks moved by hand, and judges it by
 * how each answer was obtained and by how often the provider was called. The steady clock decides
 * when a forecast expires and when a failed station may be asked again; the wall clock decides
 * which day it is at the station. The two move independently, so a test can pass midnight without
 * ageing the entry, or the reverse. Two tests use real threads and a provider that really sleeps,
 * to cover requests that overlap.
 */
#include "provider/forecast_cache.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace velmaro::service {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// A cache with hand-moved clocks and a provider that answers as told.
class ForecastCacheTest : public testing::Test {
protected:
    // The cache keeps a forecast for 30 minutes. Its callbacks read the fixture's fields at each
    // call, so changing a field affects a cache that already exists.
    ForecastCache MakeCache(std::size_t capacity = ForecastCache::kDefaultCapacity) {
        return ForecastCache(
            30min,
            [this](const std::string& station) {
                // Counted before the sleep, so another thread can tell that a fetch has begun
                // while it is still running.
                ++fetches;
                fetched.push_back(station);
                // Real time, which the hand-moved clocks do not notice.
                if (slowFetch) std::this_thread::sleep_for(200ms);
                FetchOutcome outcome;
                outcome.upstream.status = providerFails ? 503 : 200;
                if (!providerFails) outcome.forecast = Forecast(firstDay, dayCount);
                return outcome;
            },
            capacity, CacheClock{[this] { return now; }, [this] { return wallNow; }});
    }

    // `count` days from `first`, at a station three hours east of UTC.
    static ProviderForecast Forecast(year_month_day first, int count) {
        ProviderForecast forecast;
        forecast.utcOffsetSeconds = 3 * 3600;
        for (int i = 0; i < count; ++i) {
            ForecastDay day;
            // Adding days through sys_days carries over the end of a month.
            day.date = year_month_day{sys_days{first} + days{i}};
            forecast.days.push_back(day);
        }
        return forecast;
    }

    steady_clock::time_point now{};
    // Noon UTC is 15:00 at the station, so the first day of the default forecast is the station's
    // today.
    system_clock::time_point wallNow = sys_days{year{2026} / December / 17} + 12h;
    year_month_day firstDay = year{2026} / December / 17;
    // Exactly as many days as an answer needs; once the station's midnight passes, only two are
    // left.
    int dayCount = 3;
    bool providerFails = false;
    bool slowFetch = false;
    std::atomic<int> fetches{0};
    std::vector<std::string> fetched;
};

TEST_F(ForecastCacheTest, AnswersFromTheCacheWithinThePeriodOnly) {
    ForecastCache cache = MakeCache();
    EXPECT_EQ(cache.Get("27612").use, CacheUse::Miss);
    now += 29min;
    const CacheAnswer hit = cache.Get("27612");
    EXPECT_EQ(hit.use, CacheUse::Hit);
    EXPECT_FALSE(hit.fetched.has_value());
    EXPECT_EQ(fetches, 1);
    // Exactly 30 minutes after the fetch the forecast counts as expired, so the end of the period
    // is not part of it.
    now += 1min;
    EXPECT_EQ(cache.Get("27612").use, CacheUse::Miss);
    EXPECT_EQ(fetches, 2);
    // Another station has its own entry and is fetched although the first one is fresh.
    EXPECT_EQ(cache.Get("26063").use, CacheUse::Miss);
    EXPECT_EQ(fetches, 3);
}

TEST_F(ForecastCacheTest, ConcurrentRequestsForOneColdStationMakeOneUpstreamRequest) {
    // The slow fetch keeps the first request under way while the other threads arrive. A thread
    // that starts later still finds a fresh entry, as the clock stands still, so the count is 1
    // either way.
    slowFetch = true;
    ForecastCache cache = MakeCache();
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int i = 0; i < 50; ++i) {
        clients.emplace_back([&] {
            if (cache.Get("27612").forecast) ++answered;
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(answered, 50);
}

TEST_F(ForecastCacheTest, AFailingProviderKeepsACachedForecastAndIsLeftAloneForAMinute) {
    ForecastCache cache = MakeCache();
    ASSERT_EQ(cache.Get("27612").use, CacheUse::Miss);
    providerFails = true;
    now += 31min;
    const CacheAnswer stale = cache.Get("27612");
    EXPECT_EQ(stale.use, CacheUse::Stale);
    ASSERT_NE(stale.forecast, nullptr);
    // A stale answer also carries the failed attempt, so the caller can see why it is stale.
    EXPECT_EQ(stale.fetched->status, 503);
    EXPECT_EQ(fetches, 2);

    // The pause lasts 60 seconds from the failure: at 59 no call is made, and one second later the
    // provider is asked again.
    now += 59s;
    EXPECT_EQ(cache.Get("27612").use, CacheUse::Stale);
    EXPECT_EQ(fetches, 2);
    now += 1s;
    EXPECT_EQ(cache.Get("27612").use, CacheUse::Stale);
    EXPECT_EQ(fetches, 3);

    providerFails = false;
    // The second failure began a pause of its own, so another full minute is needed before the
    // provider can recover.
    now += 60s;
    EXPECT_EQ(cache.Get("27612").use, CacheUse::Miss);
}

// The pause after a failure says why it answers without a provider call, and ends at
// once when the way out changed.
TEST_F(ForecastCacheTest, ThePauseAfterAFailureSaysSoAndEndsWhenTheFailuresAreForgotten) {
    ForecastCache cache = MakeCache();
    providerFails = true;
    EXPECT_EQ(cache.Get("27612").use, CacheUse::None);
    now += 12s;
    const CacheAnswer paused = cache.Get("27612");
    EXPECT_EQ(paused.use, CacheUse::None);
    // No attempt was made for this request; the waiting text gives the reason instead.
    EXPECT_FALSE(paused.fetched.has_value());
    EXPECT_EQ(paused.waiting, "waiting after a failure 12 s ago");
    EXPECT_EQ(fetches, 1);

    providerFails = false;
    // Only 12 of the 60 seconds have passed, so without this call the next request would still be
    // held back.
    cache.ForgetFailures();
    const CacheAnswer asked = cache.Get("27612");
    EXPECT_EQ(asked.use, CacheUse::Miss);
    EXPECT_TRUE(asked.waiting.empty());
    EXPECT_EQ(fetches, 2);
}

TEST_F(ForecastCacheTest, AForecastWhoseFirstDayHasPassedAtTheStationIsNotServed) {
    ForecastCache cache = MakeCache();
    ASSERT_EQ(cache.Get("27612").use, CacheUse::Miss);
    providerFails = true;
    // 21:30 UTC is 00:30 the next day three hours east: the first day is past there.
    wallNow = sys_days{year{2026} / December / 17} + 21h + 30min;
    // Well within the 30 minutes, yet the provider is asked again: of the 17th to the 19th only
    // two days remain from the station's today, so the entry is unusable whatever its age.
    now += 5min;
    const CacheAnswer answer = cache.Get("27612");
    EXPECT_EQ(answer.use, CacheUse::None);
    EXPECT_EQ(answer.forecast, nullptr);
    EXPECT_EQ(fetches, 2);
}

// A provider answer whose days do not give three from the station's today is a
// failure of the station: asked again after a minute, the older forecast served
// meanwhile, and without one nothing (the program's "cannot connect").
TEST_F(ForecastCacheTest, AnAnswerWithoutThreeDaysFromTodayIsAFailureOfTheStation) {
    ForecastCache cache = MakeCache();
    ASSERT_EQ(cache.Get("27612").use, CacheUse::Miss);
    // The provider answers 200 with the 14th to the 16th, and the cache itself turns that into a
    // failure.
    firstDay = year{2026} / December / 14;  // three days back: no day from today on
    now += 31min;
    const CacheAnswer stale = cache.Get("27612");
    EXPECT_EQ(stale.use, CacheUse::Stale);
    ASSERT_NE(stale.forecast, nullptr);
    EXPECT_EQ(stale.forecast->days.front().date, year{2026} / December / 17);
    EXPECT_NE(stale.fetched->error.find("today"), std::string::npos) << stale.fetched->error;
    EXPECT_EQ(fetches, 2);
    now += 59s;
    EXPECT_EQ(cache.Get("27612").use, CacheUse::Stale);
    EXPECT_EQ(fetches, 2);

    // A second cache shares the fixture's counter, which stands at 2. Five requests at one instant
    // raise it only to 3, because the first failure starts the pause that covers the other four.
    ForecastCache cold = MakeCache();
    for (int request = 0; request < 5; ++request) {
        const CacheAnswer none = cold.Get("26063");
        EXPECT_EQ(none.use, CacheUse::None);
        EXPECT_EQ(none.forecast, nullptr);
        EXPECT_FALSE(none.noData);
    }
    EXPECT_EQ(fetches, 3);
}

TEST_F(ForecastCacheTest, AfterTheStationsMidnightTheNextDaysAreServedForOneDay) {
    dayCount = 7;
    ForecastCache cache = MakeCache();
    ASSERT_EQ(cache.Get("27612").use, CacheUse::Miss);
    providerFails = true;
    // An empty date means that nothing was served.
    const auto servedFrom = [&] {
        const CacheAnswer answer = cache.Get("27612");
        return answer.forecast ? answer.forecast->days.front().date : year_month_day{};
    };
    // 00:30 on the 18th at the station: the 18th is the first day served.
    wallNow = sys_days{year{2026} / December / 17} + 21h + 30min;
    now += 31min;
    EXPECT_EQ(servedFrom(), year{2026} / December / 18);
    // The 17th to the 23rd were fetched; the past day is dropped from the answer, which leaves
    // six.
    EXPECT_EQ(cache.Get("27612").forecast->days.size(), 6u);
    // A day later the forecast is too old to be served.
    wallNow += 24h;
    // Two minutes end the pause after the last failure. Five days, the 19th to the 23rd, would
    // still remain, so it is not a lack of days that stops the forecast being served.
    now += 2min;
    EXPECT_EQ(servedFrom(), year_month_day{});
}

TEST_F(ForecastCacheTest, AWaitForAnotherRequestsUpstreamRequestEndsAtItsDeadline) {
    slowFetch = true;  // 200 ms of real time
    ForecastCache cache = MakeCache();
    std::thread first([&] { cache.Get("27612"); });
    while (fetches == 0) std::this_thread::yield();
    // The deadline is on the real steady clock, not the fixture's: 20 ms run out long before the
    // 200 ms fetch ends.
    const CacheAnswer waited = cache.Get("27612", steady_clock::now() + 20ms);
    EXPECT_EQ(waited.use, CacheUse::None);
    EXPECT_FALSE(waited.fetched.has_value());
    first.join();
    // The waiter that gave up did not disturb the fetch, whose result was stored as usual.
    EXPECT_EQ(cache.Get("27612").use, CacheUse::Hit);
    EXPECT_EQ(fetches, 1);
}

TEST_F(ForecastCacheTest, PeekAnswersOnlyWithAFreshForecast) {
    ForecastCache cache = MakeCache();
    // Peek does not call the provider, so a station without an entry gives no answer at all, and
    // neither does an expired one below.
    EXPECT_FALSE(cache.Peek("27612").has_value());
    cache.Get("27612");
    EXPECT_EQ(cache.Peek("27612")->use, CacheUse::Hit);
    now += 30min;
    EXPECT_FALSE(cache.Peek("27612").has_value());
    EXPECT_EQ(fetches, 1);
}

TEST_F(ForecastCacheTest, NothingCachedAndAFailingProviderGiveNothing) {
    providerFails = true;
    ForecastCache cache = MakeCache();
    const CacheAnswer answer = cache.Get("27612");
    EXPECT_EQ(answer.forecast, nullptr);
    EXPECT_EQ(answer.use, CacheUse::None);
    // The failed attempt is reported here, unlike during a pause or after a wait that ran out.
    EXPECT_TRUE(answer.fetched.has_value());
}

TEST_F(ForecastCacheTest, KeepsAtMostItsCapacityLeastRecentlyAskedLeavingFirst) {
    ForecastCache cache = MakeCache(2);
    cache.Get("a");
    cache.Get("b");
    // Asking for a again makes b the one asked for longest ago.
    cache.Get("a");
    cache.Get("c");  // pushes out b, asked for longest ago
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.Get("a").use, CacheUse::Hit);
    EXPECT_EQ(cache.Get("b").use, CacheUse::Miss);
    // The hit on a adds no fetch, and b appears twice because it had to be fetched again.
    EXPECT_EQ(fetched, (std::vector<std::string>{"a", "b", "c", "b"}));
}

// After a restart the first request for a station finds the forecast an earlier run
// kept: fresh for what is left of its lifetime, and served while the provider fails
// as long as it has three days from the station's today.
TEST_F(ForecastCacheTest, AForecastKeptByAnEarlierRunCountsFromWhenItWasFetched) {
    struct Case {
        const char* what;
        minutes age;
        year_month_day first;
        bool providerFails;
        CacheUse use;
        int fetches;
        std::optional<year_month_day> served;  // the first day served
    };
    const year_month_day today = year{2026} / December / 17;
    const year_month_day yesterday = year{2026} / December / 16;
    const Case cases[] = {
        {"fresh: no provider call", 10min, today, false, CacheUse::Hit, 0, today},
        {"older than the lifetime: asked anew", 60min, today, false, CacheUse::Miss, 1, today},
        {"provider down: the kept one, from today on", 20h, yesterday, true, CacheUse::Stale, 1,
         today},
        {"provider down, fewer than three days left", 30h, year{2026} / December / 15, true,
         CacheUse::None, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        fetches = 0;
        providerFails = c.providerFails;
        dayCount = 3;
        ForecastCache cache = MakeCache();
        cache.RecallWith([&](const std::string& station) -> std::optional<ProviderForecast> {
            if (station != "27612") return std::nullopt;
            // Four days from the given one. From the 16th, three remain on the 17th and the
            // forecast can be served; from the 15th only two remain and it cannot.
            ProviderForecast kept = Forecast(c.first, 4);
            // The age of a kept forecast is told by its issue time on the wall clock. The floor is
            // needed because that clock may count finer than seconds.
            kept.issued = floor<seconds>(wallNow - c.age);
            return kept;
        });
        const CacheAnswer answer = cache.Get("27612");
        EXPECT_EQ(answer.use, c.use);
        EXPECT_EQ(fetches, c.fetches);
        if (c.served) {
            ASSERT_NE(answer.forecast, nullptr);
            EXPECT_EQ(answer.forecast->days.front().date, *c.served);
            // The recall function does not set this mark; the cache does, and a newly fetched
            // forecast goes without it.
            EXPECT_EQ(answer.forecast->kept, c.use != CacheUse::Miss);
        } else {
            EXPECT_EQ(answer.forecast, nullptr);
        }
    }
}

TEST_F(ForecastCacheTest, PeekFindsAFreshKeptForecastOfAStationNotYetAskedFor) {
    ForecastCache cache = MakeCache();
    cache.RecallWith([&](const std::string&) -> std::optional<ProviderForecast> {
        ProviderForecast kept = Forecast(firstDay, 3);
        kept.issued = floor<seconds>(wallNow - 5min);
        return kept;
    });
    const auto answer = cache.Peek("27612");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->use, CacheUse::Hit);
    // Of the 30 minutes, 5 had passed when it was recalled.
    EXPECT_EQ(answer->freshFor, 25min);
    EXPECT_EQ(fetches, 0);
}

}  // namespace
}  // namespace velmaro::service
