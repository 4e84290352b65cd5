/*
 * Checks the forecast generator, the station file reader, the official text and the running
 * service, from single functions up to HTTP requests against a child process. Plain tests call the
 * library directly, while the fixture tests start the service binary and look at its answers, its
 * log lines or its exit status. Generated forecasts depend on the local date, so expected values
 * are computed with the same generator at run time or checked only for range and wording. Log
 * lines are read one by one in request order, so a request added to a test shifts what the later
 * log checks see.
 */
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "answers/forecast_formats.h"
#include "answers/week_page.h"
#include "child_process.h"
#include "fake_forecast_view.h"
#include "http/forecast_client.h"
#include "platform/file_io.h"
#include "protocol/forecast_payload.h"
#include "protocol/official_text.h"
#include "provider/forecast_generator.h"
#include "refresh/refresh_cycle.h"
#include "service_process.h"
#include "stations/city_list.h"
#include "stations/station_catalogue.h"
#include "temp_home.h"
#include "test_server.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

using namespace std::chrono_literals;

// Sends each city of the shipped list through the generator, the payload encoder and the client's
// own decoder, so that the service and the client must agree on the format. The two shipped files
// must also match: a city without a station line fails here.
TEST(ForecastGenerator, EveryShippedStationDecodesToThreeDaysFromToday) {
    const auto list = LoadCityList(VELMARO_SHIPPED_CITY_LIST);
    ASSERT_TRUE(list.has_value());
    const auto stations = LoadStationLocations(VELMARO_SHIPPED_STATIONS);
    // Taken once, so that the generator and the expected first date agree even if midnight passes
    // during the loop.
    const auto today = service::LocalToday();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(list->Lines.size()); ++i) {
        const std::string code = CodeAt(*list, i);
        // Checked before at(), which would throw on a missing code and end the test without saying
        // which city it was.
        ASSERT_TRUE(stations.contains(code)) << code;
        const std::string payload = service::ForecastPayload(
            service::GenerateDays(code, stations.at(code).latitude, today, 3));
        WeatherDays days;
        ASSERT_TRUE(DecodeForecastPayload(FromUtf8(payload), days)) << code;
        ASSERT_EQ(days[0].Date, FromUtf8(service::IsoDate(today))) << code;
        for (const TWeather& day : days) {
            ASSERT_GE(day.Condition, 1) << code;
            ASSERT_LE(day.Condition, 17) << code;
            ASSERT_LE(day.NightTemp, day.DayTemp) << code;
        }
    }
}

// The same code, latitude and day must give the same payload byte for byte; another station must
// give a different one. The lambda captures a single date, so midnight cannot fall between two
// calls.
TEST(ForecastGenerator, IsStableForOneStationAndDay) {
    const auto today = service::LocalToday();
    const auto payload = [&](const char* code, double latitude) {
        return service::ForecastPayload(service::GenerateDays(code, latitude, today, 3));
    };
    EXPECT_EQ(payload("27612", 55.83), payload("27612", 55.83));
    EXPECT_NE(payload("27612", 55.83), payload("26063", 59.97));
}

TEST(StationCatalogue, ReadsTheShippedFileAndRefusesMalformedLines) {
    const auto stations = LoadStationLocations(VELMARO_SHIPPED_STATIONS);
    EXPECT_DOUBLE_EQ(stations.at("27612").latitude, 55.83);
    EXPECT_DOUBLE_EQ(stations.at("27612").longitude, 37.62);
    EXPECT_DOUBLE_EQ(stations.at("27612").altitude, 156);
    // Offsets are in minutes, so 180 is three hours and 720 is twelve.
    EXPECT_EQ(stations.at("27612").utcOffsetMinutes, 180);
    EXPECT_EQ(stations.at("32540").utcOffsetMinutes, 720);
    // A file that cannot be opened throws instead of giving an empty catalogue, in which each
    // station would seem unknown.
    EXPECT_THROW(LoadStationLocations("/nonexistent/stations.csv"), std::runtime_error);
}

// An operator's own file may have four columns; a fifth is the offset from UTC.
TEST(StationCatalogue, TakesTheOffsetFromUtcWhereALineGivesOne) {
    // The random number in the name keeps test runs at the same time from writing over each
    // other's file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("velmaro-stations-" + std::to_string(std::random_device()()) + ".csv");
    // Rewrites the file with the header and one line, then loads it. The stream is a temporary
    // that closes at the end of its statement, so the line is on disk before the loader opens the
    // file.
    const auto read = [&](const std::string& line) {
        std::ofstream(file, std::ios::binary) << "code,latitude,longitude,altitude\n"
                                              << line << "\n";
        return LoadStationLocations(file);
    };
    // No fifth column means an unknown offset, which differs from 0, the offset of UTC itself.
    EXPECT_EQ(read("27612,55.83,37.62,156").at("27612").utcOffsetMinutes, std::nullopt);
    EXPECT_EQ(read("27612,55.83,37.62,156,180").at("27612").utcOffsetMinutes, 180);
    EXPECT_EQ(read("10001,1,-150,0,-600").at("10001").utcOffsetMinutes, -600);
    // In turn: a fifth column that is there but empty, a number followed by a letter, 900 minutes,
    // which is fifteen hours and out of range, and a sixth column.
    for (const char* bad : {"27612,55.83,37.62,156,", "27612,55.83,37.62,156,3h",
                            "27612,55.83,37.62,156,900", "27612,55.83,37.62,156,180,1"})
        EXPECT_THROW(read(bad), std::runtime_error) << bad;
    std::filesystem::remove(file);
}

// A calm day has no wind direction, in the official text and on the week page.
TEST(OfficialTextOfTheService, ACalmDayIsCalledCalm) {
    // The generated days only fill the other fields; the wind of the first two is then set by
    // hand. Both get direction 180, so only the speed of 0 can make the first one calm.
    std::vector<service::ForecastDay> days =
        service::GenerateDays("27612", 55.83, service::LocalToday(), 3);
    days[0].windSpeed = 0;
    days[0].windDir = 180;
    days[1].windSpeed = 3;
    days[1].windDir = 180;
    const std::u16string text = ToWideText(service::OfficialText(days));
    // Cuts the text at its second bar: the inner find gives the first bar and the outer one
    // searches from just after it. The cut matters because the next day's text has the word for
    // wind, which the check for its absence must not see.
    const std::u16string first = text.substr(0, text.find(u'|', text.find(u'|') + 1));
    EXPECT_NE(first.find(u", штиль."), std::u16string::npos) << ToUtf8(first);
    EXPECT_EQ(first.find(u"ветер"), std::u16string::npos) << ToUtf8(first);
    EXPECT_NE(text.find(u", ветер южный 3 м/с."), std::u16string::npos) << ToUtf8(text);
}

// Runs the service for each test with the generated provider and the shipped cities and stations,
// so that no test depends on a weather provider being reachable. Port 0 lets the system pick a
// free port.
class GeneratedServiceTest : public ServiceProcessTest {
protected:
    void SetUp() override {
        // The base class goes first, so that what it prepares is there when the child starts.
        ServiceProcessTest::SetUp();
        Start({"--port", "0", "--provider", "generated", "--city-list", VELMARO_SHIPPED_CITY_LIST,
               "--stations", VELMARO_SHIPPED_STATIONS});
    }
};

TEST_F(GeneratedServiceTest, ServesAWholeRefreshAndLogsEachRequest) {
    FakeForecastView view;
    const RefreshFiles files{Root() / "VIdorod.ini", VELMARO_SHIPPED_CITY_LIST};
    // The weekday callback gives the same word for any argument, which keeps the calendar out of
    // this test.
    RefreshCycle refresh(base_, files, [](int) { return u"Чт"; });
    const RefreshResult& state = refresh.Run(view);
    ForecastClient& client = refresh.Client();

    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.station, u"Москва");
    // The condition changes with the date, so the picture is only bounded here and not named.
    for (int day = 0; day < 3; ++day) EXPECT_GE(view.pictures[day], 0);
    // The official text of the service has Cyrillic words, decoded from Windows-1251.
    EXPECT_NE(view.labels[0].find(u"Температура воздуха"), std::u16string::npos);
    EXPECT_EQ(state.WeeklyForecastUrl, FromUtf8(base_) + u"/forecasts5000/27612");
    // With position 0, rfind can match only at the very start, so this tests for a prefix and
    // leaves the rest of the log line open. The three lines must come in the order in which the
    // refresh asks.
    EXPECT_EQ(NextLogLine().rfind("GET /rppr.php?s=27612 HTTP/1.1 200 station=27612 generated", 0),
              0u);
    EXPECT_EQ(NextLogLine().rfind("GET /rppr.php?itu&s=27612 HTTP/1.1", 0), 0u);
    EXPECT_EQ(NextLogLine().rfind("GET /rpprof.php?s=27612 HTTP/1.1", 0), 0u);

    const std::u16string page = client.Get(base_ + "/forecasts");
    EXPECT_NE(page.find(u"<title>Прогноз на неделю: Москва</title>"), std::u16string::npos);
    // Generated numbers name no data source and say what they are.
    EXPECT_EQ(page.find(u"Open-Meteo"), std::u16string::npos);
    EXPECT_NE(page.find(u"Числа на этой странице сгенерированы"), std::u16string::npos);
}

TEST_F(GeneratedServiceTest, TheWeekPageShowsEachDayWithItsPictogramWeekdayAndDate) {
    ForecastClient client;
    const std::string page = ToUtf8(client.Get(base_ + "/forecasts5000/27612"));
    // The service generates in its own process, yet the same code, latitude and date must give the
    // same seven days, so the page can be compared without fixed numbers.
    const std::vector<service::ForecastDay> days =
        service::GenerateDays("27612", 55.83, service::LocalToday(), 7);
    const char* weekdays[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
    for (const service::ForecastDay& day : days) {
        const std::string weekday =
            weekdays[std::chrono::weekday{std::chrono::sys_days{day.date}}.iso_encoding() - 1];
        // The day's row: its weekday and date as its header, its pictogram, served.
        const std::string header =
            "<th scope=\"row\">" + weekday + ", " + std::to_string(unsigned(day.date.day())) + " ";
        // The comma before and the space after the number keep day 1 from matching a row for day
        // 17.
        EXPECT_NE(page.find(header), std::string::npos) << header;
        const std::string picture = service::PictureTarget(day.condition);
        EXPECT_NE(page.find("<img src=\"" + picture + "\""), std::string::npos) << picture;
        const std::u16string svg = client.Get(base_ + picture);
        EXPECT_EQ(svg.rfind(u"<svg", 0), 0u) << picture;
    }
    for (const char* part :
         {"<caption>Погода по дням</caption>", "<th scope=\"col\">День</th>",
          "<title id=\"chart-title\">", ">днём</text>", ">ночью</text>", "width=device-width"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    // Conditions run from 1 to 17, so 18 is the first number past the end.
    EXPECT_THROW(client.Get(base_ + "/pictures/condition-18.svg"), DownloadError);  // 404
}

// The client gets a city list of its own whose only line is 99999, while the service still runs on
// the shipped files. The refresh must then show the no-data message exactly once.
TEST_F(GeneratedServiceTest, AnUnknownStationGetsNoData) {
    WriteFile(Root() / "mclist.dat", "99999;Nowhere\r\n");
    WriteFile(Root() / "VIdorod.ini", "[pr]\r\nstan=0\r\n");
    const FakeForecastView view =
        RefreshOnce(base_, {Root() / "VIdorod.ini", Root() / "mclist.dat"});
    EXPECT_EQ(view.messages, std::vector<std::u16string>{std::u16string(kNoDataMessage)});
    ForecastClient client;
    EXPECT_THROW(client.Get(base_ + "/forecasts5000/99999"), DownloadError);  // 404
}

TEST_F(ServiceProcessTest, BadOptionsAndMissingFilesExitWithTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "x"},
        {"--provider", "elsewhere"},
        {"--city-list", "/nonexistent/mclist.dat", "--stations", VELMARO_SHIPPED_STATIONS},
        {"--city-list", VELMARO_SHIPPED_CITY_LIST, "--stations", "/nonexistent/stations.csv"}};
    // Copied, because the binary is put in front of each set. After that options[1] is the first
    // option, which names the case when a check fails.
    for (std::vector<std::string> options : bad) {
        options.insert(options.begin(), VELMARO_FORECAST_SERVICE_BINARY);
        ChildProcess service(options);
        const std::string line = service.NextLine();
        EXPECT_EQ(service.Wait(), 2) << options[1];
        EXPECT_EQ(line.rfind("velmaro-forecast-service: ", 0), 0u) << line;
    }
}

// A password file that cannot be a password is refused at start, at once: a FIFO
// once hung the service before it took its lock, with SIGTERM blocked.
TEST_F(ServiceProcessTest, AnUnusablePasswordFileExitsWithTwoAtOnce) {
    const std::filesystem::path fifo = Root() / "password-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path shared = Root() / "password-for-all";
    WriteFile(shared, "s3cret\n");
    // This file holds a usable password, so only its mode, readable by group and others, can be
    // the reason for the refusal. The empty and the huge file get 0600, so that each of them has
    // just its own fault.
    std::filesystem::permissions(shared, std::filesystem::perms(0644));
    const std::filesystem::path empty = Root() / "password-empty";
    // The file is one byte long and not empty, but without the line end no password is left.
    WriteFile(empty, "\n");
    std::filesystem::permissions(empty, std::filesystem::perms(0600));
    const std::filesystem::path huge = Root() / "password-huge";
    WriteFile(huge, std::string(1 << 20, 'x'));
    std::filesystem::permissions(huge, std::filesystem::perms(0600));
    const struct {
        std::filesystem::path file;
        const char* says;
    } cases[] = {{fifo, "not a regular file"}, {Root(), "not a regular file"},
                 {shared, "every user"},       {empty, "is empty"},
                 {huge, "larger than"},        {Root() / "missing", "cannot read"}};
    for (const auto& [file, says] : cases) {
        ChildProcess service({VELMARO_FORECAST_SERVICE_BINARY, "--port", "0", "--stations",
                              VELMARO_SHIPPED_STATIONS, "--proxy", "http://alice@127.0.0.1:9",
                              "--proxy-password-file", file.string()});
        // The wait has a limit because opening a FIFO for reading blocks until a writer comes, and
        // none does here. A service that hangs fails the test instead of stalling it.
        EXPECT_EQ(service.WaitFor(10s), 2) << file;
        const std::string line = service.NextLine();
        EXPECT_NE(line.find("the proxy password file"), std::string::npos) << line;
        EXPECT_NE(line.find(says), std::string::npos) << line;
        // Only the file with mode 0644 contains this text; the message may name the file but must
        // not repeat its content.
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace velmaro
