#include "http/forecast_client.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "refresh/connection_settings.h"
#ifdef __linux__
#include <unistd.h>
#endif

#include "http/body_text.h"
#include "protocol/requests.h"
#include "refresh/forecast_download.h"
#include "test_server.h"

namespace velmaro {
namespace {

using namespace std::chrono_literals;

class ForecastClientTest : public testing::Test {
protected:
    void SetUp() override {
        // The payload and the week tail share one path and differ by the itu parameter. Both
        // strings are read when a request arrives, so a test may change them after SetUp.
        server.server.Get(
            "/rppr.php", [this](const httplib::Request& request, httplib::Response& response) {
                response.set_content(request.has_param("itu") ? weekTail : payload, "text/plain");
            });
        server.server.Get("/rpprof.php", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("official", "text/plain");
        });
        server.Start();
    }

    // 0 when every request succeeded and 1 otherwise, as the refresh counts it; the
    // answers in `answers`.
    int Download(ForecastClient& client, std::u16string_view station) {
        const auto got = DownloadForecast(client, server.Base(), station);
        // On failure nothing is stored, so answers keeps what the last successful download left.
        if (got) answers = *got;
        return got ? 0 : 1;
    }

    ForecastAnswers answers;
    TestServer server;
    std::string payload = "payload";
    std::string weekTail = "tail";
};

TEST_F(ForecastClientTest, RequestsPayloadWeekTailAndOfficialTextInOrder) {
    ForecastClient client;
    client.UseProxy(std::nullopt);
    EXPECT_EQ(Download(client, u"27612"), 0);
    EXPECT_EQ(Download(client, u"26063"), 0);
    EXPECT_EQ(Download(client, u" 27612"), 0);
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/rppr.php?s=27612", "/rppr.php?itu&s=27612",
                                        "/rpprof.php?s=27612", "/rppr.php?s=26063",
                                        "/rppr.php?itu&s=26063", "/rppr.php?s=%2027612",
                                        "/rppr.php?itu&s=%2027612", "/rpprof.php?s=27612"}));
    EXPECT_EQ(answers.MainResponse, u"payload");
    EXPECT_EQ(answers.WeekPageResponse, u"tail");
    EXPECT_EQ(answers.OfficialTextResponse, u"official");
}

TEST_F(ForecastClientTest, StationCodeIsPercentEncoded) {
    EXPECT_EQ(EncodeQueryValue("27612"), "27612");
    // An unencoded & would start another parameter and a # would cut the query short. The blank
    // becomes %20 and not a plus sign, and a byte above ASCII is written in upper-case hex.
    EXPECT_EQ(EncodeQueryValue("1&x=2 #\xcc"), "1%26x%3D2%20%23%CC");
    EXPECT_EQ(EncodeQueryValue(""), "");
}

TEST_F(ForecastClientTest, SendsExactlyTheProgramsHeaders) {
    ForecastClient client;
    client.UseProxy(std::nullopt);
    client.Get(server.Base() + "/rppr.php?s=1");
    const auto seen = server.Requests().at(0);
    EXPECT_EQ(seen.headers.find("Accept")->second, "text/html, */*");
    EXPECT_EQ(seen.headers.find("User-Agent")->second, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(seen.headers.count("Authorization"), 0u);
    EXPECT_EQ(seen.headers.count("Proxy-Authorization"), 0u);
    EXPECT_EQ(seen.headers.count("Cookie"), 0u);
}

TEST_F(ForecastClientTest, SendsBackCookiesTheServiceSet) {
    server.server.Get("/set", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=abc; Path=/");
        response.set_content("", "text/plain");
    });
    ForecastClient client;
    client.Get(server.Base() + "/set");
    client.Get(server.Base() + "/rppr.php?s=1");
    // The client keeps the cookie between two Get calls and returns just the name and value; Path
    // tells it where to send the cookie and is not sent itself.
    EXPECT_EQ(server.Requests().at(1).headers.find("Cookie")->second, "session=abc");
}

struct StatusCase {
    int status;
    bool succeeds;
};

class StatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusTest, OnlyTwoHundredsSucceed) {
    TestServer server;
    const int status = GetParam().status;
    server.server.Get("/x", [status](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        // The redirect leads to a page that would succeed, so a client that followed it would
        // return "moved" instead of throwing.
        if (status == 301 || status == 302) response.set_header("Location", "/elsewhere");
        if (status != 204) response.set_content("body", "text/plain");
    });
    server.server.Get("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("moved", "text/plain");
    });
    server.Start();
    ForecastClient client;
    if (GetParam().succeeds) {
        // 204 means success without a body, so the result is an empty text and not an error.
        EXPECT_EQ(client.Get(server.Base() + "/x"), status == 204 ? u"" : u"body");
    } else {
        EXPECT_THROW(client.Get(server.Base() + "/x"), DownloadError);
    }
    // A single target proves that the client neither followed a redirect nor tried again after an
    // error.
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/x"});
}

INSTANTIATE_TEST_SUITE_P(Statuses, StatusTest,
                         testing::Values(StatusCase{200, true}, StatusCase{204, true},
                                         StatusCase{301, false}, StatusCase{302, false},
                                         StatusCase{401, false}, StatusCase{404, false},
                                         StatusCase{500, false}));

TEST_F(ForecastClientTest, ASilentServerTimesOutAsAFailure) {
    server.server.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
        // The answer takes 1500 ms, longer than either time limit set below.
        std::this_thread::sleep_for(1500ms);
        response.set_content("late", "text/plain");
    });
    ForecastClient client;
    client.SetTimeouts(1000ms, 300ms);
    // Had the client waited for the answer, it would have got it.
    EXPECT_THROW(client.Get(server.Base() + "/slow"), DownloadError);
}

// Each request alone is well within the budget; the third one overruns what the
// first two left of it. The margins are wide, as the Windows build runs under Wine.
TEST_F(ForecastClientTest, OneBudgetBoundsAllOfACyclesRequests) {
    // Filled before the handler sleeps, so the third request is listed even though the client
    // gives up on it.
    std::vector<std::string> asked;  // the server's one thread at a time
    server.server.set_pre_routing_handler(
        [&asked](const httplib::Request& request, httplib::Response&) {
            asked.push_back(request.target);
            // Two slow requests take 1900 + 1900 = 3800 ms against a budget of 3000. The first
            // leaves about 1100 ms, the quick week tail uses hardly any of it, and the third runs
            // out of time.
            if (!request.has_param("itu")) std::this_thread::sleep_for(1900ms);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    ForecastClient client;
    client.SetTimeouts(3000ms, 3000ms);
    EXPECT_EQ(Download(client, u"27612"), 1);
    // The third request was made, and the budget ended it.
    EXPECT_EQ(asked, (std::vector<std::string>{"/rppr.php?s=27612", "/rppr.php?itu&s=27612",
                                               "/rpprof.php?s=27612"}));

    // The next cycle has the whole budget again.
    server.server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The server's thread may still be asleep for some 800 ms from the abandoned request; the new
    // 3000 ms cover that wait as well.
    EXPECT_EQ(Download(client, u"27612"), 0);
}

// One row is a body size and the way it is sent. With declaresLength the client can tell from the
// header that the body is too long; without it the excess shows only while reading.
struct SizeCase {
    const char* name;
    std::size_t bytes;
    bool declaresLength;
    bool succeeds;
};

class BodySizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(BodySizeTest, AnswersPastTheLimitFail) {
    TestServer server;
    const SizeCase size = GetParam();
    server.server.Get("/big", [size](const httplib::Request&, httplib::Response& response) {
        if (size.declaresLength) {
            response.set_content(std::string(size.bytes, 'x'), "text/plain");
            return;
        }
        response.set_chunked_content_provider(
            "text/plain", [size](std::size_t offset, httplib::DataSink& sink) {
                // The server calls this again with a growing offset until done is called. 100 KiB,
                // for example, goes out as 64 KiB at offset 0 and then 36 KiB at offset 64 KiB,
                // where the sum equals the size and ends the body.
                const std::string chunk(std::min<std::size_t>(64 * 1024, size.bytes - offset), 'x');
                // A client that stops at the limit closes the connection, the write fails, and
                // returning false ends the sending.
                if (!sink.write(chunk.data(), chunk.size())) return false;
                if (offset + chunk.size() == size.bytes) sink.done();
                return true;
            });
    });
    server.Start();
    ForecastClient client;
    if (size.succeeds) {
        EXPECT_EQ(client.Get(server.Base() + "/big").size(), size.bytes);
    } else {
        EXPECT_THROW(client.Get(server.Base() + "/big"), DownloadError);
    }
}

// The limit itself is still allowed and one byte more is not, in both ways of sending.
constexpr std::size_t kLimit = ForecastClient::kMaxBodyBytes;
INSTANTIATE_TEST_SUITE_P(Sizes, BodySizeTest,
                         testing::Values(SizeCase{"AtTheLimit", kLimit, true, true},
                                         SizeCase{"OverTheLimitDeclared", kLimit + 1, true, false},
                                         SizeCase{"AtTheLimitChunked", kLimit, false, true},
                                         SizeCase{"OverTheLimitChunked", kLimit + 1, false, false},
                                         SizeCase{"FarOverTheLimitChunked", 12 * kLimit, false,
                                                  false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForecastClientTest, AConnectionClosedMidBodyIsAFailure) {
    server.server.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
        // The header promises 100 bytes, but 10 are sent before false ends the connection.
        // Returning those 10 as the body would pass off a torn forecast as a whole one.
        response.set_content_provider(100, "text/plain",
                                      [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write("0123456789", 10);
                                          return false;
                                      });
    });
    ForecastClient client;
    EXPECT_THROW(client.Get(server.Base() + "/cut"), DownloadError);
}

TEST_F(ForecastClientTest, NothingListeningIsAFailure) {
    // The address is taken while the server still runs; after Stop its port refuses connections.
    const std::string base = server.Base();
    server.Stop();
    ForecastClient client;
    EXPECT_EQ(Download(client, u"27612"), 1);
}

TEST_F(ForecastClientTest, AFailedSecondRequestSkipsTheRest) {
    std::vector<std::string> asked;
    server.server.set_pre_routing_handler(
        [&asked](const httplib::Request& request, httplib::Response& response) {
            asked.push_back(request.target);
            // Requests without itu go on to the normal routes. The week tail gets status 500, and
            // Handled keeps its route from answering.
            if (!request.has_param("itu")) return httplib::Server::HandlerResponse::Unhandled;
            response.status = 500;
            return httplib::Server::HandlerResponse::Handled;
        });
    ForecastClient client;
    EXPECT_EQ(Download(client, u"27612"), 1);
    // The official text is missing from the list: after a failure the remaining requests are not
    // sent.
    EXPECT_EQ(asked, (std::vector<std::string>{"/rppr.php?s=27612", "/rppr.php?itu&s=27612"}));
}

TEST_F(ForecastClientTest, OneConnectionServesACycleAndSettingsOpenANewOne) {
    ForecastClient client;
    client.UseProxy(std::nullopt);
    ASSERT_EQ(Download(client, u"27612"), 0);
    client.UseProxy(std::nullopt);
    ASSERT_EQ(Download(client, u"27612"), 0);
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 6u);
    const std::set<int> firstCycle{seen[0].remotePort, seen[1].remotePort, seen[2].remotePort};
    const std::set<int> secondCycle{seen[3].remotePort, seen[4].remotePort, seen[5].remotePort};
    EXPECT_EQ(firstCycle.size(), 1u);
    EXPECT_EQ(secondCycle.size(), 1u);
    EXPECT_NE(*firstCycle.begin(), *secondCycle.begin());
}

TEST(UpdateWeeklyForecastUrl, FollowsANonEmptyWeekTailUnchanged) {
    const std::u16string first = FirstWeekPageAddress("http://service");
    EXPECT_EQ(first, u"http://service/forecasts");
    EXPECT_EQ(UpdateWeeklyForecastUrl(first, "http://service", u""), u"http://service/forecasts");
    // The tail is put after "/forecasts5000/" with its line break kept, so 27612 and CR LF end the
    // address as they came. An empty tail leaves the current address alone, whether it is the
    // first one or a followed one.
    const std::u16string followed = UpdateWeeklyForecastUrl(first, "http://service", u"27612\r\n");
    EXPECT_EQ(followed, u"http://service/forecasts5000/27612\r\n");
    EXPECT_EQ(UpdateWeeklyForecastUrl(followed, "http://service", u""), followed);
}

struct BodyCase {
    const char* name;
    std::string body;
    std::string contentType;
    std::u16string expected;
};

class DecodeBodyTest : public testing::TestWithParam<BodyCase> {};

TEST_P(DecodeBodyTest, FollowsTheDeclaredCharacterSet) {
    EXPECT_EQ(DecodeBody(GetParam().body, GetParam().contentType), GetParam().expected);
}

// The declared name is matched without regard to case, and quotes round it are accepted. With no
// charset, or an unknown one, each byte becomes the character of the same number, as 0xCC becomes
// U+00CC. A meta tag counts just for text/html: the same kind of tag in text/plain stays ordinary
// text and the byte after it is not decoded by it.
INSTANTIATE_TEST_SUITE_P(
    Charsets, DecodeBodyTest,
    testing::Values(
        BodyCase{"Windows1251", "\xcc\xee\xf1\xea\xe2\xe0", "text/plain; charset=windows-1251",
                 u"Москва"},
        BodyCase{"Koi8r", "\xed\xcf\xd3\xcb\xd7\xc1", "text/plain; Charset=\"KOI8-R\"", u"Москва"},
        BodyCase{"Utf8", "\xd0\x9c\xd0\xbe", "text/plain;charset=utf-8", u"Мо"},
        BodyCase{"Latin1", "\xe9", "text/plain; charset=iso-8859-1", u"\u00e9"},
        BodyCase{"Undeclared", "\xcc\xee", "text/plain", u"\u00cc\u00ee"},
        BodyCase{"Unknown", "\xcc\xee", "text/plain; charset=x-unknown", u"\u00cc\u00ee"},
        BodyCase{"HtmlMeta", "<html><head><meta charset=\"windows-1251\"></head>\xcc", "text/html",
                 u"<html><head><meta charset=\"windows-1251\"></head>М"},
        BodyCase{"HtmlHttpEquiv",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">\xed",
                 "text/html",
                 u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">М"},
        BodyCase{"MetaIgnoredOutsideHtml", "<meta charset=\"utf-8\">\xcc", "text/plain",
                 u"<meta charset=\"utf-8\">\u00cc"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef __linux__
// Under a Turkish locale the C library lowers 'I' to a dotless i, so a charset
// name compared through the locale is not recognised. The locale is built into
// a temporary folder, as a test machine has only C.UTF-8.
TEST(CharsetNames, AreComparedInAsciiWhateverTheLocale) {
    // The process number keeps two runs on one machine from sharing the folder.
    const std::string folder = testing::TempDir() + "velmaro-locale-" + std::to_string(getpid());
    const std::string build = "mkdir -p '" + folder + "' && localedef -i tr_TR -f ISO-8859-9 '" +
                              folder + "/tr_TR.ISO-8859-9' 2>/dev/null";
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build tr_TR";
    // The C library looks for locales in this folder, so it has to be set before setlocale is
    // called.
    setenv("LOCPATH", folder.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.ISO-8859-9"), nullptr);
    // Both names contain a capital I, the letter that the Turkish rules lower differently.
    const std::u16string cp1251 = DecodeBody("\xcc\xee", "text/plain; charset=WINDOWS-1251");
    const std::u16string koi8 = DecodeBody("\xed\xcf", "text/plain; charset=KOI8-R");
    // The locale is put back and the folder removed before the results are compared, so a wrong
    // result leaves nothing behind for later tests.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::system(("rm -rf '" + folder + "'").c_str());
    EXPECT_EQ(cp1251, u"Мо");
    EXPECT_EQ(koi8, u"Мо");
}
#endif

TEST_F(ForecastClientTest, DecodesBodiesOnTheWire) {
    server.server.Get("/cp1251", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("\xcc\xee\xf1\xea\xe2\xe0", "text/plain; charset=windows-1251");
    });
    ForecastClient client;
    // Here the charset travels in the response header, which shows that Get passes the header's
    // value on to the decoding.
    EXPECT_EQ(client.Get(server.Base() + "/cp1251"), u"Москва");
}

// A tinyproxy that wants Basic authentication, started by tools/testing/with-tinyproxy.sh on
// the Linux side when the client runs under Wine; the Linux build covers the proxy
// path more fully in its own tests.
TEST(ProxyGivenByTheHarness, TheProxyPathWorksWithItsLogin) {
    const char* port = std::getenv("VELMARO_TEST_PROXY_PORT");
    if (port == nullptr) GTEST_SKIP() << "no proxy given";
    TestServer server;
    server.server.Get("/rppr.php", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Start();
    Settings settings;
    settings.ConnectionMode = ConnectionKind::Proxy;
    settings.ProxyHost = u"127.0.0.1";
    settings.ProxyPort = std::u16string(port, port + std::strlen(port));
    settings.ProxyLogin = u"alice";
    settings.ProxyPassword = u"s3cret";
    ForecastClient client;
    ApplyConnectionSettings(client, settings);
    EXPECT_TRUE(DownloadForecast(client, server.Base(), u"26063"));
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(server.Requests().back().headers.count("Via"), 1u);

    settings.ProxyPassword = u"wrong";
    ApplyConnectionSettings(client, settings);
    EXPECT_FALSE(DownloadForecast(client, server.Base(), u"26063"));
}

}  // namespace
}  // namespace velmaro
