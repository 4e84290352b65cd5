/*
 * Tests the forecast generator in process by decoding its payloads with the program's own decoder,
 * then starts the service binary as a child process and runs the refresh cycle against it over
 * HTTP. The fixture takes the service's address from the first line the child prints, and both
 * client and state are built from it. The lines after that are the request log, so they have to be
 * read in the order the requests were made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "child_process.h"
#include "fake_forecast_view.h"
#include "forecast/forecast_client.h"
#include "forecast/payload_decoding.h"
#include "forecast/refresh_cycle.h"
#include "forecast_generator.h"
#include "settings/city_list.h"
#include "temp_home.h"
#include "text/utf8.h"

namespace velmaro {
namespace {

TEST(ForecastGenerator, EveryShippedStationDecodesToThreeDaysFromToday) {
    const auto list = LoadCityList(VELMARO_SHIPPED_CITY_LIST);
    ASSERT_TRUE(list.has_value());
    const auto today = service::LocalToday();
    FieldList lineFields;
    FieldList payloadFields;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(list->Lines.size()); ++i) {
        const std::string code = CodeAt(*list, i, lineFields);
        const std::string payload = service::ForecastPayload(service::GenerateDays(code, today, 3));
        WeatherDays days;
        // A fatal assertion, so the checks below never read days left from a failed decode; the
        // code in the message names the station.
        ASSERT_TRUE(DecodeForecastPayload(FromUtf8(payload), payloadFields, days)) << code;
        ASSERT_EQ(days[0].Date, FromUtf8(service::IsoDate(today))) << code;
        for (const TWeather& day : days) {
            ASSERT_GE(day.Condition, 1) << code;
            ASSERT_LE(day.Condition, 17) << code;
            ASSERT_LE(day.NightTemp, day.DayTemp) << code;
        }
    }
}

TEST(ForecastGenerator, IsStableForOneStationAndDay) {
    const auto today = service::LocalToday();
    // Every call gets the same date, so a run across midnight cannot make the payloads differ.
    EXPECT_EQ(service::ForecastPayload(service::GenerateDays("27612", today, 3)),
              service::ForecastPayload(service::GenerateDays("27612", today, 3)));
    EXPECT_NE(service::ForecastPayload(service::GenerateDays("27612", today, 3)),
              service::ForecastPayload(service::GenerateDays("26063", today, 3)));
}

// The real service process, answering the program's own refresh cycle.
class ForecastServiceProcess : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        ASSERT_TRUE(service_.Started());
        const std::string first = service_.NextLine();
        const std::string prefix = "listening on ";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. A fatal failure here also keeps the test body from running with an empty base_.
        ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
        base_ = first.substr(prefix.size());
    }

    std::string NextLogLine() { return service_.NextLine(); }

    // Port 0 lets the system pick a free port, so the real one is known only from the announced
    // line.
    ChildProcess service_{{VELMARO_FORECAST_SERVICE_BINARY, "--port", "0", "--city-list",
                           VELMARO_SHIPPED_CITY_LIST}};
    std::string base_;
};

using RecordingView = FakeForecastView;

TEST_F(ForecastServiceProcess, ServesAWholeRefreshAndLogsEachRequest) {
    ForecastClient client(base_);
    ForecastState state(base_);
    RecordingView view;
    const RefreshFiles files{Root() / "VIdorod.ini", VELMARO_SHIPPED_CITY_LIST};
    RunRefreshCycle(state, client, files, [](int) { return u"Чт"; }, view);

    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.station, u"Москва");
    for (int day = 0; day < 3; ++day) EXPECT_GE(view.pictures[day], 0);
    // The official text of the service has Cyrillic words, decoded from Windows-1251.
    EXPECT_NE(view.labels[0].find(u"Температура воздуха"), std::u16string::npos);
    EXPECT_EQ(state.WeeklyForecastUrl, FromUtf8(base_) + u"/forecasts5000/27612");
    // Each call consumes one line, so these three checks also fix the request order.
    EXPECT_EQ(NextLogLine().rfind("GET /rppr.php?s=27612 HTTP/1.1", 0), 0u);
    EXPECT_EQ(NextLogLine().rfind("GET /rppr.php?itu&s=27612 HTTP/1.1", 0), 0u);
    EXPECT_EQ(NextLogLine().rfind("GET /rpprof.php?s=27612 HTTP/1.1", 0), 0u);

    EXPECT_NE(client.Get(base_ + "/forecasts").find(u"Прогноз на неделю"), std::u16string::npos);
}

TEST_F(ForecastServiceProcess, AnUnknownStationGetsNoData) {
    // The client reads this one-station list while the service keeps the shipped one, so 99999 is
    // selected here but unknown there.
    WriteFile(Root() / "mclist.dat", "99999;Nowhere\r\n");
    WriteFile(Root() / "VIdorod.ini", "[pr]\r\nstan=0\r\n");
    ForecastClient client(base_);
    ForecastState state(base_);
    RecordingView view;
    RunRefreshCycle(state, client, {Root() / "VIdorod.ini", Root() / "mclist.dat"},
                    [](int) { return u"Чт"; }, view);
    // Comparing the whole vector also fails on a repeated or additional message.
    EXPECT_EQ(view.messages, std::vector<std::u16string>{std::u16string(kNoDataMessage)});
}

}  // namespace
}  // namespace velmaro
