/*
 * Each test runs a RefreshCycle against a local HTTP server and a fake view inside a temporary
 * home directory. The server's answers come from the fixture's strings, so a test edits those or
 * the settings and city list files, calls Run, and then looks at the view, at Last() and at the
 * addresses the server was asked for. Several tests run the same cycle twice, because what a
 * failed run leaves in place matters as much as what a good one shows.
 */
#include "refresh/refresh_cycle.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_forecast_view.h"
#include "settings/settings.h"
#include "stations/city_list.h"
#include "temp_home.h"
#include "test_server.h"
#include "text/base64.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

using FakeView = FakeForecastView;

// The same name for every day, so the labels of the 14th and the 16th both begin with "Пн"
// whatever the calendar says.
std::u16string Weekday(int) { return u"Пн"; }

// Three days of nine fields each, joined by semicolons and encoded as Base64. The fourth field of
// a day is its condition, and the expected picture is one less: 6, 1 and 17 give 5, 0 and 16.
std::string Payload(const std::string& secondDate = "2011-03-15", int firstCondition = 6,
                    int lastCondition = 17) {
    return EncodeBase64("2011-03-14;-5;2;" + std::to_string(firstCondition) + ";200;4;30;745;748;" +
                        secondDate + ";-7;0;1;90;0;10;750;752;2011-03-16;-1;3;" +
                        std::to_string(lastCondition) + ";360;12;90;740;741");
}

class RefreshCycleTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // The handlers read the fixture's fields at each request, so a test can change an answer
        // between two runs without registering anything again.
        server.server.Get(
            "/rppr.php", [this](const httplib::Request& request, httplib::Response& response) {
                // Only this path fails; the official text is still answered while failAll is set.
                if (failAll) {
                    response.status = 503;
                    return;
                }
                // One path serves two requests: with the itu parameter it gives the tail of the
                // week address, without it the forecast.
                response.set_content(request.has_param("itu") ? weekTail : payload, "text/plain");
            });
        server.server.Get(
            "/rpprof.php", [this](const httplib::Request&, httplib::Response& response) {
                response.set_content(ToWindows1251(official), "text/plain; charset=windows-1251");
            });
        server.Start();
        files = {Root() / "VIdorod.ini", Root() / "mclist.dat"};
        refresh = std::make_unique<RefreshCycle>(server.Base(), files, Weekday);
    }

    void Run() { refresh->Run(view); }
    const RefreshResult& Last() const { return refresh->Last(); }

    // Takes effect at the next Run, since the cycle reads the settings anew each time. The index
    // counts the city list's lines from 0.
    void UseStation(std::int32_t index, const std::u16string& name) {
        Settings settings;
        settings.StationIndex = index;
        settings.StationName = name;
        WriteSettings(files.settings, settings);
    }

    TestServer server;
    RefreshFiles files;
    std::unique_ptr<RefreshCycle> refresh;
    FakeView view;
    std::string payload = Payload();
    std::string weekTail;
    // The separator at the end makes a seventh, empty field. Without it the official text is not
    // used.
    std::u16string official = u"2011-03-14|Ясно.|2011-03-15|Снег.|2011-03-16|Дождь.|";
    bool failAll = false;
};

TEST_F(RefreshCycleTest, FirstStartWithoutAnyFileUsesMoscowAndTheOfficialText) {
    Run();
    // The order is checked too: the forecast, then the week address, then the official text.
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/rppr.php?s=27612", "/rppr.php?itu&s=27612",
                                        "/rpprof.php?s=27612"}));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.station, u"Москва");
    EXPECT_EQ(view.pictures, (std::array<int, 3>{5, 0, 16}));
    // The official text replaces the whole label, weekday included.
    EXPECT_EQ(view.labels[0], u"14 марта Ясно.");
    EXPECT_EQ(view.labels[2], u"16 марта Дождь.");
    EXPECT_EQ(Last().FetchFailed, false);
    EXPECT_EQ(Last().WeeklyForecastUrl, FromUtf8(server.Base()) + u"/forecasts");
}

TEST_F(RefreshCycleTest, SixOfficialFieldsKeepTheFullDayTexts) {
    // Only the last separator is gone, leaving six fields, so the labels stay as built from the
    // payload: condition 6 reads "Переменная облачность" and 17 reads "Метель".
    official = u"2011-03-14|Ясно.|2011-03-15|Снег.|2011-03-16|Дождь.";
    Run();
    EXPECT_EQ(view.labels[0].substr(0, 35), u"Пн, 14 марта: Переменная облачность");
    EXPECT_EQ(view.labels[2].substr(0, 21), u"Пн, 16 марта: Метель\n");
}

TEST_F(RefreshCycleTest, AFailedDownloadAfterAGoodOneKeepsTheWindow) {
    Run();
    // A copy, because the next Run writes to the same view.
    const FakeView shown = view;
    failAll = true;
    Run();
    EXPECT_EQ(view.messages, std::vector<std::u16string>{std::u16string(kNoConnectionMessage)});
    EXPECT_EQ(view.labels, shown.labels);
    EXPECT_EQ(view.pictures, shown.pictures);
    EXPECT_EQ(Last().FetchFailed, true);

    // A rejected payload afterwards leaves the flag set.
    failAll = false;
    // This download succeeds but its content has two fields instead of 27, so the message is about
    // missing data, not about the connection.
    payload = EncodeBase64("too;short");
    Run();
    EXPECT_EQ(view.messages.back(), kNoDataMessage);
    EXPECT_EQ(Last().FetchFailed, true);
    payload = Payload();
    // A run with a good payload is what clears the flag.
    Run();
    EXPECT_EQ(Last().FetchFailed, false);
}

TEST_F(RefreshCycleTest, ARejectedPayloadStillMovesTheWeekAddress) {
    payload = "";
    weekTail = "27612";
    Run();
    EXPECT_EQ(view.messages, std::vector<std::u16string>{std::u16string(kNoDataMessage)});
    // The tail is requested and applied although the forecast was rejected, while the station and
    // pictures below keep the view's starting values.
    EXPECT_EQ(Last().WeeklyForecastUrl, FromUtf8(server.Base()) + u"/forecasts5000/27612");
    EXPECT_EQ(view.station, u"(unset)");
    EXPECT_EQ(view.pictures, (std::array<int, 3>{-2, -2, -2}));
}

TEST_F(RefreshCycleTest, AnInvalidSecondDatePassesOutAfterTheFirstLabel) {
    // Without an official text the labels come from the payload, so a change in the first one can
    // be seen.
    official = u"";
    Run();
    const FakeView before = view;
    payload = Payload("2011-02-30", 0, 17);
    UseStation(-1, u"Новое имя");
    EXPECT_THROW(Run(), DateEncodeError);
    // Condition 0 gives picture -1, which shows that the pictures are set before the bad date is
    // met.
    EXPECT_EQ(view.pictures, (std::array<int, 3>{-1, 0, 16}));
    EXPECT_NE(view.labels[0], before.labels[0]);
    // Condition 0 has no text, so the line break follows the date at once.
    EXPECT_EQ(view.labels[0].substr(0, 16), u"Пн, 14 марта: \nТ");
    EXPECT_EQ(view.labels[1], before.labels[1]);
    EXPECT_EQ(view.labels[2], before.labels[2]);
    // The new name is not shown, because the exception leaves Run before the station label is
    // written.
    EXPECT_EQ(view.station, u"Москва");
    EXPECT_EQ(Last().FetchFailed, false);
    // The result already holds the new days, with the date as received.
    EXPECT_EQ(Last().Days[1].Date, u"2011-02-30");
}

TEST_F(RefreshCycleTest, AnotherStationNeverGetsTheOfficialText) {
    WriteFile(files.cityList, "27612;\xcc\xee\xf1\xea\xe2\xe0\r\n26063;Spb\r\n");
    UseStation(0, u"Москва");
    Run();
    EXPECT_EQ(view.labels[0], u"14 марта Ясно.");

    UseStation(1, u"Санкт-Петербург");
    Run();
    // The week address is the last request: for this station the official text is not even asked
    // for.
    EXPECT_EQ(server.Targets().back(), "/rppr.php?itu&s=26063");
    // The name in the settings wins over the list's "Spb".
    EXPECT_EQ(view.station, u"Санкт-Петербург");
    EXPECT_EQ(view.labels[0].substr(0, 14), u"Пн, 14 марта: ");
}

// An administrator's defaults may give the station's place alone; its name is then
// the city list's, not the default station's.
TEST_F(RefreshCycleTest, AStationGivenWithoutItsNameIsNamedByTheCityList) {
    WriteFile(files.cityList, "27612;\xcc\xee\xf1\xea\xe2\xe0\r\n26063;Spb\r\n");
    WriteFile(files.settings, "[pr]\r\nstan=1\r\n");
    Run();
    EXPECT_EQ(server.Targets().back(), "/rppr.php?itu&s=26063");
    EXPECT_EQ(view.station, u"Spb");
}

// The settings dialog, made after the first refresh, gets the list that refresh read
// instead of reading the file again; once, and a missing file is handed on as such.
// Asked before any refresh read it, nothing is kept for later.
TEST_F(RefreshCycleTest, TheFirstCityListReadIsHandedOnOnce) {
    WriteFile(files.cityList, "27612;Moscow\r\n26063;Spb\r\n");
    Run();
    // With the file gone, the lines checked below can only come from the reading that Run kept.
    std::filesystem::remove(files.cityList);
    const auto reading = refresh->TakeCityList();
    ASSERT_TRUE(reading.has_value());
    ASSERT_TRUE(reading->List.has_value());
    EXPECT_EQ(reading->List->Lines, (std::vector<std::u16string>{u"27612;Moscow", u"26063;Spb"}));
    Run();
    EXPECT_FALSE(refresh->TakeCityList().has_value());

    // The outer optional tells whether a reading is there to hand on, the inner one whether the
    // file was found.
    RefreshCycle missingList(server.Base(), files, Weekday);
    missingList.Run(view);
    const auto missing = missingList.TakeCityList();
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->List.has_value());

    RefreshCycle askedFirst(server.Base(), files, Weekday);
    EXPECT_FALSE(askedFirst.TakeCityList().has_value());
    askedFirst.Run(view);
    EXPECT_FALSE(askedFirst.TakeCityList().has_value());
}

TEST_F(RefreshCycleTest, AnUnreadableCityListEndsTheCycleBeforeAnyDownload) {
    // A directory in the file's place exists but cannot be read, which is an error, unlike a
    // missing list.
    std::filesystem::create_directory(files.cityList);
    EXPECT_THROW(Run(), CityListReadError);
    EXPECT_TRUE(server.Targets().empty());
}

// As browsers do: a proxy elsewhere would connect to its own loopback. Port 1 has no
// proxy, so a request through it would fail.
TEST_F(RefreshCycleTest, AServiceOnThisMachineIsReachedDirectlyWhateverTheProxySettings) {
    Settings settings;
    settings.ConnectionMode = ConnectionKind::Proxy;
    settings.ProxyHost = u"127.0.0.1";
    settings.ProxyPort = u"1";
    settings.ProxyLogin = u"alice";
    WriteSettings(files.settings, settings);
    RefreshCycle refresh(server.Base(), files, Weekday);
    refresh.Run(view);
    EXPECT_TRUE(view.messages.empty());
    // All three requests arrived at the test server itself, so none went by way of the proxy.
    EXPECT_EQ(server.Targets().size(), 3u);
    EXPECT_EQ(refresh.WeekPageUrl(), FromUtf8(server.Base()) + u"/forecasts");
}

TEST_F(RefreshCycleTest, AnEmptyStationNameClearsTheLabel) {
    // An empty name is shown as it is; Moscow's name appears only when no settings file exists.
    UseStation(-1, u"");
    Run();
    EXPECT_EQ(view.station, u"");
}

}  // namespace
}  // namespace velmaro
