/*
 * Checks the text form of a kept forecast and the folder that holds one such file per station.
 * Sample() supplies both the input and the expected values, so changing it also means changing the
 * search strings in the refusal test. The text tests parse strings directly, while the folder
 * tests go through Keep and Recall inside a temporary home.
 */
#include "provider/kept_forecasts.h"

#include <gtest/gtest.h>

#include "temp_home.h"

namespace velmaro::service {
namespace {

using namespace std::chrono;

// The providers that a kept file may name; a file from another one is refused on reading.
const std::vector<std::string> kProviders = {"open-meteo", "met-norway"};

ProviderForecast Sample() {
    ProviderForecast forecast;
    forecast.provider = "open-meteo";
    forecast.utcOffsetSeconds = 3 * 3600;
    forecast.issued = sys_seconds(seconds(1'797'000'000));
    for (int i = 0; i < 4; ++i) {
        ForecastDay day;
        // A year_month_day cannot add days, so the sum is made in sys_days and turned back: the
        // 19th plus 3 gives the 22nd.
        day.date = year_month_day{sys_days{year{2026} / December / 19} + days{i}};
        day.nightTemp = -21 + i;
        day.dayTemp = -17 + i;
        day.condition = 5 + i;
        day.windDir = 226;
        day.windSpeed = 6;
        // The chances are 0, 10, none and 30, so the round trip must keep a known 0 apart from an
        // unknown value.
        day.precipChance = i == 2 ? std::nullopt : std::optional<std::int32_t>(10 * i);
        day.nightPressure = 763;
        day.dayPressure = 760;
        forecast.days.push_back(day);
    }
    return forecast;
}

TEST(KeptForecastTextTest, ReadsBackWhatItWrote) {
    const auto back = ParseKeptForecast(KeptForecastText("27612", Sample()), "27612", kProviders);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->days, Sample().days);
    EXPECT_EQ(back->issued, Sample().issued);
    EXPECT_EQ(back->utcOffsetSeconds, Sample().utcOffsetSeconds);
    EXPECT_EQ(back->provider, "open-meteo");
}

// A kept file is outside input: whatever is wrong with it, it gives nothing.
TEST(KeptForecastTextTest, RefusesEveryFileThatIsNotWholeOrNotThisStations) {
    const std::string good = KeptForecastText("27612", Sample());
    // Edits the first match in a fresh copy of the good text, so that each case has a single
    // fault. A search string that is not found is reported by name before replace throws.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Most cases stay well-formed and break one rule. 90000 seconds are 25 hours. Moving the
    // second date to the 23rd leaves 19, 23, 21, 22, which no longer follow each other. The binary
    // case passes its length of 11, since its first byte is zero and would otherwise end the
    // string at once.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut within the last day", good.substr(0, good.size() - 5)},
        {"cut after the header", good.substr(0, good.find("day "))},
        {"another version", replaced("forecast 1", "forecast 2")},
        {"another station", replaced("station 27612", "station 26063")},
        {"a provider no longer asked", replaced("provider open-meteo", "provider someone")},
        {"no time", replaced("issued 1797000000", "issued x")},
        {"a time zone beyond any", replaced("utc-offset 10800", "utc-offset 90000")},
        {"a condition outside the table", replaced(" -21 -17 5 ", " -21 -17 18 ")},
        {"a pressure no station has",
         replaced(" 763 760\nday 2026-12-20", " 7630 760\nday 2026-12-20")},
        {"a date that is none", replaced("2026-12-20", "2026-12-32")},
        {"a day missing", replaced("day 2026-12-20", "day 2026-12-23")},
        {"a value too many", replaced(" 763 760\n", " 763 760 1\n")},
        {"a word in place of a number", replaced(" 226 ", " NW ")},
        {"binary", std::string("\x00\xff\x10velmaro\n", 11)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseKeptForecast(c.text, "27612", kProviders).has_value()) << c.what;
}

class KeptForecastsTest : public TempHomeTest {};

TEST_F(KeptForecastsTest, KeepsEachStationInAFileOfItsOwnAndTheNewestWithinItsCapacity) {
    KeptForecasts kept(Root() / "cache" / "velmaro", kProviders, 2);
    EXPECT_FALSE(kept.Recall("27612").has_value());
    for (const char* station : {"27612", "26063", "28698"}) {
        ASSERT_TRUE(kept.Keep(station, Sample()));
        // Written one after another, so that the file times tell their order.
        std::filesystem::last_write_time(
            Root() / "cache" / "velmaro" / ("forecast-" + std::string(station) + ".kept"),
            std::filesystem::file_time_type::clock::now() -
                hours(std::string(station) == "27612"   ? 3
                      : std::string(station) == "26063" ? 2
                                                        : 1));
    }
    // Writing 28698 again replaces its own file and does not count as a third station: 26063, two
    // hours old, must survive, while 27612, three hours old, must be gone.
    ASSERT_TRUE(kept.Keep("28698", Sample()));
    EXPECT_FALSE(kept.Recall("27612").has_value()) << "the oldest stays beyond the capacity";
    EXPECT_TRUE(kept.Recall("26063").has_value());
    EXPECT_EQ(kept.Recall("28698")->days, Sample().days);
}

TEST_F(KeptForecastsTest, AFileOfAnotherStationOrADamagedOneIsIgnoredAndReplaced) {
    const auto folder = Root() / "kept";
    KeptForecasts kept(folder, kProviders);
    ASSERT_TRUE(kept.Keep("26063", Sample()));
    // The copy is whole and undamaged, but its text still names 26063, so the file name alone must
    // not make it a forecast for 27612.
    std::filesystem::copy_file(folder / "forecast-26063.kept", folder / "forecast-27612.kept");
    EXPECT_FALSE(kept.Recall("27612").has_value());
    WriteFile(folder / "forecast-27612.kept", std::string(20000, 'x'));
    EXPECT_FALSE(kept.Recall("27612").has_value());
    // A bad file must not block its station: the next Keep writes over it and Recall works again.
    ASSERT_TRUE(kept.Keep("27612", Sample()));
    EXPECT_TRUE(kept.Recall("27612").has_value());
}

TEST_F(KeptForecastsTest, ANameThatIsNoStationCodeIsNeitherKeptNorLookedFor) {
    KeptForecasts kept(Root() / "kept", kProviders);
    // The code becomes part of a file name, so a slash or two dots could lead out of the folder.
    // Both calls must turn such names down.
    for (const char* station : {"", "../27612", "27612/x", "a b"}) {
        EXPECT_FALSE(kept.Keep(station, Sample())) << station;
        EXPECT_FALSE(kept.Recall(station).has_value()) << station;
    }
    // Without a folder, Keep reports false instead of throwing.
    EXPECT_FALSE(KeptForecasts({}, kProviders).Keep("27612", Sample()));
}

}  // namespace
}  // namespace velmaro::service
