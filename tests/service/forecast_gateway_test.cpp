#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "child_process.h"
#include "fake_forecast_view.h"
#include "forecast_day.h"
#include "http/forecast_client.h"
#include "platform/file_io.h"
#include "protocol/forecast_payload.h"
#include "protocol/official_text.h"
#include "raw_connection.h"
#include "refresh/refresh_cycle.h"
#include "settings/settings.h"
#include "squid.h"
#include "temp_home.h"
#include "test_server.h"
#include "text/base64.h"
#include "text/utf8.h"
#include "tinyproxy.h"

namespace velmaro {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr const char* kMoscowQuery =
    "/v1/forecast?latitude=55.83&longitude=37.62&elevation=156"
    "&daily=weather_code,temperature_2m_max,temperature_2m_min,wind_speed_10m_max,"
    "wind_direction_10m_dominant,precipitation_probability_max"
    "&hourly=surface_pressure&wind_speed_unit=ms&timezone=auto&forecast_days=7";

// Today at the fixture's station, three hours east of UTC.
year_month_day StationToday() { return year_month_day{floor<days>(system_clock::now() + 3h)}; }

// An answer of the test data, from 17 December 2026 on, with its `count` dates moved
// to start at the station's today.
std::string MovedToToday(const std::string& file, int count) {
    std::string json = ReadBytes(std::string(VELMARO_TEST_DATA) + "/" + file).value();
    const sys_days recorded{year{2026} / December / 17};
    const sys_days today{StationToday()};
    for (int pass = 0; pass < 2; ++pass) {
        for (int d = 0; d < count; ++d) {
            const std::string from =
                pass == 0 ? service::IsoDate(recorded + days{d}) : "@" + std::to_string(d) + "@";
            const std::string to =
                pass == 0 ? "@" + std::to_string(d) + "@" : service::IsoDate(today + days{d});
            for (std::size_t at; (at = json.find(from)) != std::string::npos;)
                json.replace(at, from.size(), to);
        }
    }
    return json;
}

// The recorded answer of Open-Meteo, and one in MET Norway's format, from today on.
std::string FixtureFromToday() { return MovedToToday("open-meteo/moscow-7-days.json", 7); }
std::string MetNorwayFromToday() { return MovedToToday("met-norway/moscow-complete.json", 10); }

std::string HeaderOf(const TestServer::Seen& request, const char* name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

// "Sat, 19 Dec 2026 21:15:32 GMT".
std::string HttpDate(system_clock::time_point when) {
    const std::time_t time = system_clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// The recorded answer with every daily value from the second day on null, as the
// provider sends where it has no data.
std::string NoValues(std::string json) {
    for (const std::string series :
         {"weather_code", "temperature_2m_max", "temperature_2m_min", "wind_speed_10m_max"}) {
        const std::size_t open = json.find("\"" + series + "\":[");
        const std::size_t first = json.find(',', open);
        const std::size_t close = json.find(']', open);
        std::string nulls;
        for (std::size_t at = first; at < close; at = json.find(',', at + 1)) nulls += ",null";
        json.replace(first, close - first, nulls);
    }
    return json;
}

// The service in front of a stand-in provider on 127.0.0.1. The stand-in answers
// by the latitude asked for: 55.83 with the recorded forecast, 1 with status 500,
// 2 not at all (it hangs), 3 with garbage, 4 with an empty body, 5 with a well-formed
// answer that has no values (no forecast for the place).
class ForecastGatewayTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        fixture = FixtureFromToday();
        upstream.server.Get("/v1/forecast", [this](const httplib::Request& request,
                                                   httplib::Response& response) {
            ++upstreamRequests;
            const std::string latitude = request.get_param_value("latitude");
            if (latitude == "55.83" && !failAll) {
                std::this_thread::sleep_for(delay.load());
                response.set_content(fixture, "application/json");
            } else if (latitude == "2") {
                for (const auto started = steady_clock::now();
                     !stopping && steady_clock::now() - started < 25s;)
                    std::this_thread::sleep_for(50ms);
            } else if (latitude == "3") {
                response.set_content("<html>Service Unavailable</html>", "text/html");
            } else if (latitude == "4") {
                response.set_content("", "application/json");
            } else if (latitude == "5") {
                response.set_content(NoValues(fixture), "application/json");
            } else if (latitude == "6") {
                response.status = 429;
                response.set_content("{\"error\":true,\"reason\":\"Too many requests\"}",
                                     "application/json");
            } else {
                response.status = 500;
                response.set_content("{\"error\":true,\"reason\":\"down\"}", "application/json");
            }
        });
        upstream.Start();
        // MET Norway's stand-in: the same answer for every place, as its terms ask of
        // clients: not before its Expires, and confirmed with a 304 when asked with
        // the Last-Modified it gave.
        metNorway.server.Get(
            "/weatherapi/locationforecast/2.0/complete",
            [this](const httplib::Request& request, httplib::Response& response) {
                if (metNorwayFails) {
                    response.status = 503;
                    return;
                }
                response.set_header("Expires",
                                    HttpDate(system_clock::now() + metNorwayExpiresIn.load()));
                if (request.get_header_value("If-Modified-Since") == kLastModified) {
                    response.status = 304;
                    return;
                }
                response.set_header("Last-Modified", kLastModified);
                response.set_content(metNorwayFixture, "application/json");
            });
        metNorway.Start();
        WriteFile(Root() / "mclist.dat",
                  "27612;\xcc\xee\xf1\xea\xe2\xe0\r\n10001;A\r\n10002;B\r\n"
                  "10003;C\r\n10004;D\r\n10005;E\r\n10006;F\r\n");
        WriteFile(Root() / "stations.csv",
                  "code,latitude,longitude,altitude\n27612,55.83,37.62,156\n10001,1,0,0\n"
                  "10002,2,0,0\n10003,3,0,0\n10004,4,0,0\n10005,5,0,0\n10006,6,0,0\n");
    }

    void TearDown() override {
        stopping = true;
        service_.reset();
        upstream.Stop();
        metNorway.Stop();
        TempHomeTest::TearDown();
    }

    void Start(const std::string& cacheMinutes = "30", std::vector<std::string> more = {}) {
        std::vector<std::string> options = {VELMARO_FORECAST_SERVICE_BINARY,
                                            "--port",
                                            "0",
                                            "--provider",
                                            "open-meteo",
                                            "--upstream",
                                            upstream.Base(),
                                            "--met-norway-upstream",
                                            metNorway.Base(),
                                            "--city-list",
                                            (Root() / "mclist.dat").string(),
                                            "--stations",
                                            (Root() / "stations.csv").string(),
                                            "--cache-minutes",
                                            cacheMinutes};
        options.insert(options.end(), more.begin(), more.end());
        service_ = std::make_unique<ChildProcess>(options);
        ASSERT_TRUE(service_->Started());
        const std::string first = service_->NextLine();
        ASSERT_EQ(first.rfind("listening on ", 0), 0u) << first;
        base_ = first.substr(13, first.find(' ', 13) - 13);
    }

    httplib::Result Get(const std::string& target) {
        httplib::Client client(base_);
        client.set_read_timeout(30s);
        return client.Get(target);
    }

    static constexpr const char* kLastModified = "Thu, 17 Dec 2026 08:41:12 GMT";

    std::string fixture;
    TestServer upstream;
    std::string metNorwayFixture = MetNorwayFromToday();
    TestServer metNorway;
    std::atomic<bool> metNorwayFails{false};
    std::atomic<seconds> metNorwayExpiresIn{3600s};
    std::atomic<int> upstreamRequests{0};
    std::atomic<bool> failAll{false};
    std::atomic<bool> stopping{false};
    std::atomic<milliseconds> delay{0ms};
    std::unique_ptr<ChildProcess> service_;
    std::string base_;
};

TEST_F(ForecastGatewayTest, TurnsTheProvidersAnswerIntoThePayloadTheProgramReads) {
    Start();
    ForecastClient client;
    const std::u16string payload = client.Get(base_ + "/rppr.php?s=27612");
    EXPECT_EQ(upstream.Targets(), std::vector<std::string>{kMoscowQuery});
    EXPECT_NE(service_->NextLine().find("station=27612 cache=miss upstream=200"),
              std::string::npos);

    const std::string fields = DecodeBase64Lenient(payload);
    EXPECT_EQ(std::count(fields.begin(), fields.end(), ';'), 26);
    WeatherDays days;
    ASSERT_TRUE(DecodeForecastPayload(payload, days));
    EXPECT_EQ(days[0].Date, FromUtf8(service::IsoDate(StationToday())));
    EXPECT_EQ(days[0].NightTemp, -7);
    EXPECT_EQ(days[0].DayTemp, -3);
    EXPECT_EQ(days[0].Condition, 5);
    EXPECT_EQ(days[0].WindDir, 226);
    EXPECT_EQ(days[0].WindSpeed, 4);
    EXPECT_EQ(days[0].PrecipChance, 10);
    EXPECT_EQ(days[0].NightPressure, 750);
    EXPECT_EQ(days[0].DayPressure, 760);
    EXPECT_EQ(days[1].Condition, 17);
    EXPECT_EQ(days[1].PrecipChance, 0);
    EXPECT_EQ(days[2].Condition, 11);

    // Within the cache period the same answer comes without asking the provider.
    EXPECT_EQ(client.Get(base_ + "/rppr.php?s=27612"), payload);
    EXPECT_NE(service_->NextLine().find("station=27612 cache=hit"), std::string::npos);
    EXPECT_EQ(client.Get(base_ + "/rppr.php?itu&s=27612"), u"27612");
    EXPECT_NE(client.Get(base_ + "/rpprof.php?s=27612").find(u"Температура воздуха -7...-3°"),
              std::u16string::npos);
    const std::u16string page = client.Get(base_ + "/forecasts5000/27612");
    EXPECT_NE(page.find(u"Прогноз на неделю: Москва"), std::u16string::npos);
    EXPECT_NE(page.find(u"<svg"), std::u16string::npos);
    EXPECT_NE(page.find(u"Данные о погоде: Open-Meteo.com"), std::u16string::npos);
    EXPECT_NE(page.find(u"CC BY 4.0"), std::u16string::npos);
    // When the forecast came, in the station's time, and what was changed in the data.
    EXPECT_NE(page.find(u"по времени станции (UTC+3)"), std::u16string::npos);
    EXPECT_NE(page.find(u"Изменено: давление пересчитано из гПа в мм рт. ст."),
              std::u16string::npos);
    EXPECT_EQ(page.find(u"сгенерированы"), std::u16string::npos);
    EXPECT_EQ(upstreamRequests, 1);
}

// Some HTTP/1.0 clients and load balancers close their sending side once the
// request is out. A cached answer reaches them at once; one that waits for the
// provider does not (libmicrohttpd ends the connection once it reads the close), and
// the log and /metrics say so, never that it was given.
TEST_F(ForecastGatewayTest, AClientThatHalfClosesIsAnsweredFromTheCacheOrLoggedAsGone) {
    delay = 300ms;
    Start();
    const int port = std::stoi(base_.substr(base_.rfind(':') + 1));
    const auto halfClosed = [port] {
        Connection connection(port);
        EXPECT_TRUE(connection.Connected());
        connection.Send("GET /rppr.php?s=27612 HTTP/1.1\r\nHost: x\r\n\r\n");
        connection.HalfClose();
        return connection.Receive(1, 10s);
    };
    EXPECT_EQ(halfClosed(), "");
    std::string line = service_->NextLine();
    EXPECT_EQ(line.rfind("GET /rppr.php?s=27612 HTTP/1.1 not sent, the client left: 200 "
                         "station=27612 cache=miss",
                         0),
              0u)
        << line;
    EXPECT_EQ(halfClosed().rfind("HTTP/1.1 200 ", 0), 0u);
    line = service_->NextLine();
    EXPECT_NE(line.find("HTTP/1.1 200 station=27612 cache=hit"), std::string::npos) << line;
    const auto metrics = Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_NE(metrics->body.find("velmaro_answers_not_sent_total{route=\"payload\"} 1\n"),
              std::string::npos);
    EXPECT_NE(metrics->body.find("velmaro_requests_total{route=\"payload\",status=\"200\"} 1\n"),
              std::string::npos);
}

TEST_F(ForecastGatewayTest, ConcurrentRequestsForOneColdStationMakeOneUpstreamRequest) {
    delay = 300ms;
    Start();
    std::vector<std::thread> clients;
    std::vector<std::string> bodies(50);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        clients.emplace_back([&, i] {
            if (auto result = Get("/rppr.php?s=27612")) bodies[i] = result->body;
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(upstreamRequests, 1);
    for (const std::string& body : bodies) {
        EXPECT_FALSE(body.empty());
        EXPECT_EQ(body, bodies.front());
    }
}

TEST_F(ForecastGatewayTest, AFailingProviderKeepsTheCachedForecast) {
    Start("0");  // no cache period: every request asks the provider
    const auto first = Get("/rppr.php?s=27612");
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->body.empty());
    service_->NextLine();
    failAll = true;
    const auto second = Get("/rppr.php?s=27612");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, first->body);
    EXPECT_NE(service_->NextLine().find("cache=stale upstream=500"), std::string::npos);
    EXPECT_EQ(upstreamRequests, 2);
}

// A laptop restarted without network: the service's memory is empty, both providers
// out of reach, and the forecast kept by the run before is served from today on.
TEST_F(ForecastGatewayTest, ARestartWithoutTheProvidersServesWhatTheRunBeforeKept) {
    const std::vector<std::string> both = {"--provider", "open-meteo,met-norway"};
    Start("0", both);
    const auto before = Get("/rppr.php?s=27612");
    ASSERT_TRUE(before);
    ASSERT_EQ(before->status, 200);
    const auto kept = Root() / "home" / ".cache" / "velmaro" / "forecast-27612.kept";
    ASSERT_TRUE(std::filesystem::exists(kept));
    service_.reset();

    failAll = true;
    metNorwayFails = true;
    Start("0", both);
    const auto after = Get("/rppr.php?s=27612");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    EXPECT_EQ(after->body, before->body);
    const std::string line = service_->NextLine();
    EXPECT_NE(line.find("cache=stale upstream=503"), std::string::npos) << line;
    EXPECT_NE(line.find("(open-meteo: status 500; met-norway: status 503)"), std::string::npos)
        << line;
    EXPECT_NE(line.find(" provider=open-meteo kept age=0min"), std::string::npos) << line;
    const auto page = Get("/forecasts5000/27612");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("Прогноз получен"), std::string::npos);

    // A damaged file is no forecast: the program is told that there is none.
    service_.reset();
    WriteFile(kept, ReadBytes(kept)->substr(0, 120));
    Start("0", both);
    const auto damaged = Get("/rppr.php?s=27612");
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->status, 503);
}

// Open-Meteo failing in each of its ways: MET Norway's forecast is served, its credit on
// the week page, and the log and the metrics name it.
TEST_F(ForecastGatewayTest, TheSecondProviderAnswersWhenTheFirstFails) {
    Start("30", {"--provider", "open-meteo,met-norway"});
    const struct {
        const char* station;
        const char* failure;  // as the log line tells it
    } cases[] = {
        {"10001", "(open-meteo: status 500)"},
        {"10003", "(open-meteo: not the forecast asked for)"},
        {"10006", "(open-meteo: status 429)"},
        {"10005", "(open-meteo: no forecast for the place)"},
    };
    for (const auto& c : cases) {
        const auto answer = Get(std::string("/rppr.php?s=") + c.station);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200) << c.station;
        const std::string line = service_->NextLine();
        EXPECT_NE(line.find("cache=miss upstream=200"), std::string::npos) << line;
        EXPECT_NE(line.find(c.failure), std::string::npos) << line;
        EXPECT_NE(line.find("provider=met-norway"), std::string::npos) << line;
    }
    const auto page = Get("/forecasts5000/10001");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("MET Norway"), std::string::npos);
    EXPECT_EQ(page->body.find("Open-Meteo"), std::string::npos);
    const auto metrics = Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_NE(metrics->body.find("velmaro_forecasts_by_provider_total{provider=\"met-norway\"} 4"),
              std::string::npos)
        << metrics->body;

    // Both well: the first answers, and the second is not asked.
    const std::size_t asked = metNorway.Requests().size();
    const auto moscow = Get("/rppr.php?s=27612");
    ASSERT_TRUE(moscow);
    EXPECT_EQ(moscow->status, 200);
    service_->NextLine();  // the week page
    service_->NextLine();  // the metrics
    EXPECT_NE(service_->NextLine().find("provider=open-meteo"), std::string::npos);
    EXPECT_EQ(metNorway.Requests().size(), asked);
}

// A provider that hangs is given up at the call's time-out; the next one then answers,
// and the station's later requests get its forecast.
TEST_F(ForecastGatewayTest, AHangingFirstProviderHandsOverAtItsTimeOut) {
    Start("30", {"--provider", "open-meteo,met-norway"});
    const auto first = Get("/rppr.php?s=10002");
    ASSERT_TRUE(first);
    bool served = first->status == 200;
    for (const auto until = steady_clock::now() + 30s; !served && steady_clock::now() < until;) {
        std::this_thread::sleep_for(500ms);
        const auto again = Get("/rppr.php?s=10002");
        served = again && again->status == 200;
    }
    EXPECT_TRUE(served);
    EXPECT_EQ(metNorway.Requests().size(), 1u);
}

// As MET Norway's terms ask: who asks, coordinates of four decimals at most, no call
// before the answer's Expires, and after it a call with If-Modified-Since.
TEST_F(ForecastGatewayTest, MetNorwayIsAskedAsItsTermsSay) {
    metNorwayExpiresIn = 2s;
    Start("0", {"--provider", "met-norway"});
    for (int i = 0; i < 3; ++i) {
        const auto answer = Get("/rppr.php?s=27612");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
    auto requests = metNorway.Requests();
    ASSERT_EQ(requests.size(), 1u) << "asked again before its Expires";
    EXPECT_EQ(requests[0].target,
              "/weatherapi/locationforecast/2.0/complete?lat=55.83&lon=37.62&altitude=156");
    const std::string agent = HeaderOf(requests[0], "User-Agent");
    EXPECT_EQ(agent.rfind("velmaro-forecast-service/", 0), 0u) << agent;
    EXPECT_NE(agent.find("https://github.com/velmaro/velmaro"), std::string::npos) << agent;
    EXPECT_FALSE(requests[0].headers.contains("If-Modified-Since"));

    std::this_thread::sleep_for(2100ms);
    const auto later = Get("/rppr.php?s=27612");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->status, 200) << "a 304 confirms the answer kept";
    requests = metNorway.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(HeaderOf(requests[1], "If-Modified-Since"), kLastModified);
}

TEST_F(ForecastGatewayTest, WithNothingCachedAFailingProviderIsReportedAsUnreachableInTime) {
    Start();
    std::vector<std::thread> clients;
    for (const char* station : {"10001", "10002", "10003", "10004"}) {
        clients.emplace_back([this, station] {
            const auto started = steady_clock::now();
            const auto result = Get(std::string("/rppr.php?s=") + station);
            ASSERT_TRUE(result) << station;
            EXPECT_EQ(result->status, 503) << station;
            EXPECT_EQ(result->body, "") << station;
            EXPECT_LT(steady_clock::now() - started, 17s) << station;
        });
    }
    for (std::thread& client : clients) client.join();

    // The program then says that it cannot connect, which is true.
    WriteFile(Root() / "VIdorod.ini", "[pr]\r\nstan=1\r\n");
    const FakeForecastView view =
        RefreshOnce(base_, {Root() / "VIdorod.ini", Root() / "mclist.dat"});
    EXPECT_EQ(view.messages, std::vector<std::u16string>{std::u16string(kNoConnectionMessage)});
    const auto page = Get("/forecasts5000/10003");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 503);

    // And it goes on serving.
    const auto moscow = Get("/rppr.php?s=27612");
    ASSERT_TRUE(moscow);
    EXPECT_FALSE(moscow->body.empty());
}

TEST_F(ForecastGatewayTest, RequestsWaitingForAHangingProviderHoldUpNoOther) {
    std::string stations = ReadBytes(Root() / "stations.csv").value();
    for (int i = 0; i < 50; ++i) stations += std::to_string(20000 + i) + ",2,0,0\n";
    WriteFile(Root() / "stations.csv", stations);
    Start();
    const auto cached = Get("/rppr.php?s=27612");
    ASSERT_TRUE(cached);
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 50; ++i) {
        clients.emplace_back([this, i, &answered] {
            const auto result = Get("/rppr.php?s=" + std::to_string(20000 + i));
            ++answered;
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 503);
        });
    }
    while (upstreamRequests < 3) std::this_thread::sleep_for(10ms);
    // Answered from the cache while all fifty still wait for the provider.
    const auto again = Get("/rppr.php?s=27612");
    EXPECT_EQ(answered, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, cached->body);
    for (std::thread& client : clients) client.join();
}

TEST_F(ForecastGatewayTest, OverTheUpstreamBudgetTheCacheServesAndOneLineSaysSo) {
    WriteFile(Root() / "api.key", "Secret-Key_123\n");
    std::filesystem::permissions(Root() / "api.key", std::filesystem::perms(0600));
    Start("30", {"--upstream-per-minute", "1", "--api-key-file", (Root() / "api.key").string()});
    const auto moscow = Get("/rppr.php?s=27612");
    ASSERT_TRUE(moscow);
    EXPECT_FALSE(moscow->body.empty());
    EXPECT_NE(service_->NextLine().find("cache=miss upstream=200"), std::string::npos);
    // The key goes to the provider, and nowhere else.
    EXPECT_EQ(upstream.Targets(),
              std::vector<std::string>{std::string(kMoscowQuery) + "&apikey=Secret-Key_123"});
    for (const char* station : {"10001", "10002"}) {
        const auto refused = Get(std::string("/rppr.php?s=") + station);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 503);
    }
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) lines.push_back(service_->NextLine());
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "upstream budget of open-meteo used up: no calls to it until it "
                         "renews; cached forecasts are served"),
              1);
    EXPECT_NE(lines[2].find("(over the upstream budget)"), std::string::npos) << lines[2];
    EXPECT_EQ(upstreamRequests, 1);
    const auto cached = Get("/rppr.php?s=27612");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->body, moscow->body);
    // An answer is counted as its line is logged, once all of it went out, which can
    // be just after the client has read it: the metrics are asked after that line.
    const std::string cachedLine = service_->NextLine();
    EXPECT_EQ(cachedLine.find("Secret"), std::string::npos) << cachedLine;

    const auto metrics = Get("/metrics");
    ASSERT_TRUE(metrics);
    for (const char* line :
         {"velmaro_requests_total{route=\"payload\",status=\"200\"} 2\n",
          "velmaro_requests_total{route=\"payload\",status=\"503\"} 2\n",
          "velmaro_cache_answers_total{use=\"hit\"} 1\n",
          "velmaro_cache_answers_total{use=\"miss\"} 1\n",
          "velmaro_cache_answers_total{use=\"none\"} 2\n", "velmaro_provider_calls_total 1\n",
          "velmaro_provider_over_budget_total 2\n",
          "velmaro_upstream_budget_left{window=\"minute\"} 0\n",
          "velmaro_upstream_budget_left{window=\"day\"} 7999\n"})
        EXPECT_NE(metrics->body.find(line), std::string::npos) << line << metrics->body;
    for (std::string line;
         !(line = service_->NextLine()).empty() && line.find("/metrics") == std::string::npos;)
        EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
}

TEST_F(ForecastGatewayTest, AProviderWithoutAForecastForThePlaceMeansNoData) {
    Start();
    // Asked twice: the second answer comes from what the first found out.
    for (int i = 0; i < 2; ++i) {
        const auto result = Get("/rppr.php?s=10005");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body, "");
    }
    EXPECT_EQ(upstreamRequests, 1);
    WriteFile(Root() / "VIdorod.ini", "[pr]\r\nstan=5\r\n");
    const FakeForecastView view =
        RefreshOnce(base_, {Root() / "VIdorod.ini", Root() / "mclist.dat"});
    EXPECT_EQ(view.messages, std::vector<std::u16string>{std::u16string(kNoDataMessage)});
}

// The user's own service goes out through the proxy that the user set in the
// settings dialog: a real tinyproxy that wants a login.
class ProviderBehindAProxyTest : public ForecastGatewayTest {
protected:
    void SetUp() override {
        ForecastGatewayTest::SetUp();
        proxy = std::make_unique<TinyProxy>(Root());
        ASSERT_TRUE(proxy->Started());
    }

    void SaveProxySettings(std::int32_t mode, const std::u16string& password,
                           const std::u16string& login = u"alice") {
        Settings settings;
        settings.ConnectionMode = static_cast<ConnectionKind>(mode);
        settings.ProxyHost = u"127.0.0.1";
        settings.ProxyPort = FromUtf8(std::to_string(proxy->Port()));
        settings.ProxyLogin = login;
        settings.ProxyPassword = password;
        settings.StationIndex = 0;
        WriteSettings(SettingsFile(), settings);
    }

    std::filesystem::path SettingsFile() const { return Root() / "VIdorod.ini"; }

    // Whether the provider's last request came through the proxy.
    bool LastUpstreamViaProxy() const {
        const auto seen = upstream.Requests();
        return !seen.empty() && seen.back().headers.count("Via") > 0;
    }

    std::unique_ptr<TinyProxy> proxy;
};

TEST_F(ProviderBehindAProxyTest, TheSettingsProxyCarriesProviderCallsFromTheNextCallOn) {
    SaveProxySettings(2, u"s3cret");
    Start("30", {"--settings", SettingsFile().string()});
    auto answer = Get("/rppr.php?s=27612");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(LastUpstreamViaProxy());
    const std::string line = service_->NextLine();
    EXPECT_NE(line.find("upstream=200"), std::string::npos) << line;
    EXPECT_NE(line.find("via 127.0.0.1:" + std::to_string(proxy->Port()) +
                        " of VIdorod.ini, login alice"),
              std::string::npos)
        << line;

    // "Direct" saved in the dialog applies to the next call, without a restart.
    SaveProxySettings(1, u"s3cret");
    ASSERT_TRUE(Get("/rppr.php?s=10005"));
    EXPECT_EQ(upstreamRequests, 2);
    EXPECT_FALSE(LastUpstreamViaProxy());
    EXPECT_EQ(service_->NextLine().find(" via "), std::string::npos);
}

// A user whose refresh failed corrects the proxy and presses OK: the next request asks
// the provider at once, where it once waited a minute after the failure.
TEST_F(ProviderBehindAProxyTest, ACorrectedProxyIsTriedAtOnceAfterAFailure) {
    SaveProxySettings(2, u"wrong");
    Start("30", {"--settings", SettingsFile().string()});
    auto refused = Get("/rppr.php?s=27612");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    const std::string failed = service_->NextLine();
    EXPECT_NE(failed.find("503 station=27612 cache=none upstream="), std::string::npos) << failed;
    auto paused = Get("/rppr.php?s=27612");
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->status, 503);
    const std::string line = service_->NextLine();
    EXPECT_NE(line.find("(waiting after a failure "), std::string::npos) << line;

    std::this_thread::sleep_for(10ms);  // a new modification time, whatever the file system's
    SaveProxySettings(2, u"s3cret");
    auto answer = Get("/rppr.php?s=27612");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(LastUpstreamViaProxy());
}

// tinyproxy answers a missing login with 407 (a wrong one with 401, which only a
// CONNECT tells apart: the https provider's case, in the proxy chain test).
TEST_F(ProviderBehindAProxyTest, ARefusedLoginIsLoggedCountedAndTheProgramCannotConnect) {
    SaveProxySettings(2, u"Geheim-42", u"");
    Start("30", {"--settings", SettingsFile().string()});
    RefreshCycle refresh(base_, {SettingsFile(), Root() / "mclist.dat"},
                         [](int) { return std::u16string(u"Чт"); });
    FakeForecastView view;
    refresh.Run(view);
    EXPECT_EQ(view.messages, std::vector<std::u16string>{std::u16string(kNoConnectionMessage)});
    EXPECT_EQ(upstreamRequests, 0);
    const std::string line = service_->NextLine();
    EXPECT_NE(line.find("503 station=27612 cache=none upstream=407"), std::string::npos) << line;
    // No login is set, and tinyproxy asks for Basic: none is offered.
    EXPECT_NE(line.find("(the proxy refused the login: it asks for Basic, and no login is set)"),
              std::string::npos)
        << line;

    const auto metrics = Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_NE(metrics->body.find("velmaro_proxy_login_refused_total 1\n"), std::string::npos);
    EXPECT_EQ(metrics->body.find("Geheim"), std::string::npos);
    for (std::string rest;
         !(rest = service_->NextLine()).empty() && rest.find("/metrics") == std::string::npos;)
        EXPECT_EQ(rest.find("Geheim"), std::string::npos) << rest;
}

// Proxies that want another scheme than Basic, as offices run them: the service
// answers the scheme the proxy asks for, and never offers the password in Basic, in
// the clear, to a proxy that asked for better (squid's log keeps what it was offered).
// ntlm_fake_auth takes any password once the NTLM handshake is done: that the
// handshake was made, and nothing else of NTLM, is what this shows.
struct SchemeCase {
    Squid::Scheme scheme;
    const char* name;
    const char16_t* password;
    bool passes;
};

class ProviderBehindSquidTest : public ForecastGatewayTest,
                                public testing::WithParamInterface<SchemeCase> {};

TEST_P(ProviderBehindSquidTest, TheLoginGoesInTheSchemeTheProxyAsksFor) {
    const SchemeCase& scheme = GetParam();
    Squid squid(Root(), scheme.scheme);
    ASSERT_TRUE(squid.Started());
    Settings settings;
    settings.ConnectionMode = ConnectionKind::Proxy;
    settings.ProxyHost = u"127.0.0.1";
    settings.ProxyPort = FromUtf8(std::to_string(squid.Port()));
    settings.ProxyLogin = FromUtf8(Squid::kLogin);
    settings.ProxyPassword = scheme.password;
    WriteSettings(Root() / "VIdorod.ini", settings);
    Start("30", {"--settings", (Root() / "VIdorod.ini").string()});

    const auto answer = Get("/rppr.php?s=27612");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, scheme.passes ? 200 : 503);
    EXPECT_EQ(upstreamRequests, scheme.passes ? 1 : 0);
    const std::string line = service_->NextLine();
    if (!scheme.passes) {
        EXPECT_NE(line.find(std::string("(the proxy refused the login in ") + scheme.name + ")"),
                  std::string::npos)
            << line;
    }
    const std::string seen = squid.AccessLog();
    EXPECT_NE(seen.find(std::string("Proxy-Authorization: ") + scheme.name + " "),
              std::string::npos)
        << seen;
    EXPECT_EQ(seen.find("Proxy-Authorization: Basic"), std::string::npos) << seen;
    EXPECT_EQ(seen.find(ToUtf8(scheme.password)), std::string::npos) << seen;
    EXPECT_EQ(line.find(ToUtf8(scheme.password)), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ProviderBehindSquidTest,
    testing::Values(SchemeCase{Squid::Scheme::Digest, "Digest", u"s3cret", true},
                    SchemeCase{Squid::Scheme::Digest, "Digest", u"wrong-one", false},
                    SchemeCase{Squid::Scheme::Ntlm, "NTLM", u"any-password", true}),
    [](const testing::TestParamInfo<SchemeCase>& info) {
        return std::string(info.param.name) + (info.param.passes ? "Passes" : "Refused");
    });

// Linux's system proxy: the environment, as libcurl reads it (a systemd drop-in sets it).
TEST_F(ProviderBehindAProxyTest, WithoutAProxyOfItsOwnTheServiceTakesTheEnvironments) {
    setenv("http_proxy", ("http://alice:s3cret@127.0.0.1:" + std::to_string(proxy->Port())).c_str(),
           1);
    Start();
    unsetenv("http_proxy");
    auto answer = Get("/rppr.php?s=27612");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(LastUpstreamViaProxy());
    const std::string line = service_->NextLine();
    EXPECT_NE(line.find("upstream=200"), std::string::npos) << line;
    EXPECT_NE(line.find("via $http_proxy"), std::string::npos) << line;
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(ProviderBehindAProxyTest, AnOperatorsProxyTakesItsPasswordFromAFile) {
    WriteFile(Root() / "proxy-password", "s3cret\n");
    std::filesystem::permissions(Root() / "proxy-password", std::filesystem::perms(0600));
    Start("30", {"--proxy", "http://alice@127.0.0.1:" + std::to_string(proxy->Port()),
                 "--proxy-password-file", (Root() / "proxy-password").string()});
    auto answer = Get("/rppr.php?s=27612");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(LastUpstreamViaProxy());
}

}  // namespace
}  // namespace velmaro
