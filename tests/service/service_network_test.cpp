// The forecast service as a network server: a second copy, pipelining, request size,
// slow and idle clients, a graceful stop, the log, IPv6.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "build_config.h"
#include "raw_connection.h"
#include "service_process.h"

namespace velmaro {
namespace {

using namespace std::chrono_literals;

std::string Get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

class ServiceNetworkTest : public ServiceProcessTest {
protected:
    void StartGenerated(std::vector<std::string> more = {}) {
        std::vector<std::string> options = {"--port",    "0",          "--provider",
                                            "generated", "--stations", VELMARO_SHIPPED_STATIONS};
        options.insert(options.end(), more.begin(), more.end());
        Start(options);
    }

    // One answer on a connection of its own.
    std::string AnswerTo(const std::string& target, const char* from = nullptr) {
        Connection connection(port_, from);
        EXPECT_TRUE(connection.Connected());
        connection.Send(Get(target));
        return connection.Receive(1, 5s);
    }
};

TEST_F(ServiceNetworkTest, ASecondCopyOnAPortInUseExitsWithOne) {
    StartGenerated();
    ChildProcess second({VELMARO_FORECAST_SERVICE_BINARY, "--port", std::to_string(port_),
                         "--provider", "generated", "--stations", VELMARO_SHIPPED_STATIONS});
    const std::string line = second.NextLine();
    EXPECT_EQ(second.WaitFor(10s), 1);
    EXPECT_EQ(line, "velmaro-forecast-service: cannot listen on 127.0.0.1:" +
                        std::to_string(port_) + ": address in use");
}

TEST_F(ServiceNetworkTest, PipelinedRequestsAreAnsweredInOrder) {
    StartGenerated();
    Connection connection(port_);
    ASSERT_TRUE(connection.Connected());
    connection.Send(Get("/rppr.php?itu&s=27612") + Get("/health") + Get("/rppr.php?itu&s=26063"));
    const std::string answers = connection.Receive(3, 5s);
    ASSERT_EQ(Connection::Answers(answers), 3) << answers;
    const std::size_t first = answers.find("\r\n\r\n27612");
    const std::size_t second = answers.find("\r\n\r\nok\n");
    const std::size_t third = answers.find("\r\n\r\n26063");
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(third, std::string::npos);
}

TEST_F(ServiceNetworkTest, ARequestLargerThanTheLimitIsRefusedUnread) {
    StartGenerated();
    Connection connection(port_);
    ASSERT_TRUE(connection.Connected());
    connection.Send(
        "POST /rppr.php?s=27612 HTTP/1.1\r\nHost: x\r\nContent-Length: 300000000\r\n\r\n");
    connection.Send(std::string(64 * 1024, 'x'));
    EXPECT_EQ(connection.Receive(1, 5s).rfind("HTTP/1.1 413 ", 0), 0u);
    // A header block beyond the limit is refused too.
    Connection headers(port_);
    headers.Send("GET /health HTTP/1.1\r\nX-Filler: " + std::string(100 * 1024, 'y') + "\r\n\r\n");
    const std::string answer = headers.Receive(1, 5s);
    EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << answer.substr(0, 40);
}

// A client waiting for "100 Continue" sends no body; the request after it on the
// connection must not be taken for one.
TEST_F(ServiceNetworkTest, AnExpectedContinueWithoutABodyKeepsThePipelinedRequest) {
    StartGenerated();
    Connection connection(port_);
    ASSERT_TRUE(connection.Connected());
    connection.Send("GET /health HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n\r\n" +
                    Get("/rppr.php?itu&s=27612"));
    std::string answers = connection.Receive(3, 5s);
    // The interim answer the client asked for comes first, and both answers after it.
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    ASSERT_EQ(answers.rfind(interim, 0), 0u) << answers;
    answers.erase(0, interim.size());
    EXPECT_EQ(Connection::Answers(answers), 2) << answers;
    EXPECT_LT(answers.find("\r\n\r\nok\n"), answers.find("\r\n\r\n27612")) << answers;
    EXPECT_NE(answers.find("\r\n\r\n27612"), std::string::npos) << answers;
    EXPECT_EQ(NextLogLine(), "GET /health HTTP/1.1 200");
    EXPECT_EQ(NextLogLine(), "GET /rppr.php?itu&s=27612 HTTP/1.1 200");
}

// The limit counts the request line, the header lines and the body together (the
// header lines as "Name: value" and CRLF); a body whose size is known beforehand is
// refused before it is read, and a chunked one, whose size is not, is refused at once.
TEST_F(ServiceNetworkTest, TheSizeLimitCountsHeadersAndBodyToTheByte) {
    StartGenerated();
    constexpr int kLimit = 64 * 1024;
    // A GET with a header of its own and a body, `total` bytes in all.
    const auto request = [](std::size_t headerBytes, std::size_t total) {
        const std::string body(total - headerBytes, 'b');
        std::string head =
            "GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nX-Filler: ";
        head += std::string(headerBytes - head.size() - 4, 'h') + "\r\n\r\n";
        return head + body;
    };
    for (const auto& [headerBytes, total, status] :
         {std::tuple{48 * 1024, 80 * 1024, 413}, std::tuple{48 * 1024, kLimit, 200},
          std::tuple{48 * 1024, kLimit + 1, 413}, std::tuple{1024, kLimit, 200},
          std::tuple{1024, kLimit + 1, 413}, std::tuple{kLimit, kLimit, 200},
          std::tuple{kLimit + 1, kLimit + 1, 413}}) {
        Connection connection(port_);
        ASSERT_TRUE(connection.Connected());
        connection.Send(request(std::size_t(headerBytes), std::size_t(total)));
        const std::string answer = connection.Receive(1, 5s);
        EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(status) + " ", 0), 0u)
            << headerBytes << " + " << total - headerBytes << ": " << answer.substr(0, 40);
    }

    Connection chunked(port_);
    ASSERT_TRUE(chunked.Connected());
    chunked.Send("POST /health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n20000\r\n");
    chunked.Send(std::string(128 * 1024, 'x'));
    const std::string answer = chunked.Receive(1, 5s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 413 ", 0), 0u) << answer.substr(0, 40);
    EXPECT_TRUE(chunked.ClosedWithin(5s));
}

// A refused body is not read, and a socket closed with input unread is reset, which
// throws away the answers still queued for the client: the answers to the requests
// before the refusal, and the refusal itself, must still arrive.
TEST_F(ServiceNetworkTest, AnswersBeforeARefusedBodyReachTheClient) {
    StartGenerated();
    Connection connection(port_, nullptr, 4096);  // answers not read yet wait at the service
    ASSERT_TRUE(connection.Connected());
    std::string requests;
    for (int i = 0; i < 50; ++i) requests += Get("/rppr.php?itu&s=27612");
    const std::string body(200 * 1024, 'b');
    requests +=
        "POST /health HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    connection.Send(requests);
    connection.HalfClose();
    // Read once the service has refused the body and closed, right after its log line.
    for (int i = 0; i < 50; ++i) NextLogLine();
    EXPECT_EQ(NextLogLine(), "POST /health HTTP/1.1 413");
    std::this_thread::sleep_for(200ms);
    const std::string answers = connection.Receive(51, 10s);
    EXPECT_EQ(Connection::Answers(answers), 51);
    EXPECT_NE(answers.find("HTTP/1.1 413 "), std::string::npos);
    EXPECT_FALSE(connection.WasReset());
}

// A header block that fills the server's buffer (the limit and 16 KiB of room) with the
// body behind it leaves no room for the 413's own header: the connection is closed
// without an answer. The log must then say that nothing was sent.
TEST_F(ServiceNetworkTest, AnAnswerThatDidNotGoOutIsNotLoggedAsGiven) {
    StartGenerated();
    std::vector<bool> answered;
    for (std::size_t headerBytes = 81400; headerBytes < 81800; headerBytes += 20) {
        std::string head = "GET /health?n=" + std::to_string(answered.size()) +
                           " HTTP/1.1\r\nHost: x\r\nContent-Length: 32768\r\nX-Filler: ";
        head += std::string(headerBytes - head.size() - 4, 'h') + "\r\n\r\n";
        Connection connection(port_);
        ASSERT_TRUE(connection.Connected());
        connection.Send(head + std::string(32768, 'b'));
        connection.HalfClose();
        answered.push_back(!connection.Receive(1, 5s).empty());
    }
    EXPECT_EQ(AnswerTo("/health?end").rfind("HTTP/1.1 200 ", 0), 0u);
    std::vector<std::string> lines;
    for (std::string line; (line = NextLogLine()).rfind("GET /health?end ", 0) != 0;)
        lines.push_back(line);
    int unanswered = 0;
    for (std::size_t n = 0; n < answered.size(); ++n) {
        if (answered[n]) continue;
        ++unanswered;
        const std::string prefix = "GET /health?n=" + std::to_string(n) + " HTTP/1.1 ";
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) == 0) {
                EXPECT_EQ(line.substr(prefix.size()), "not sent, the connection failed: 413");
            }
        }
    }
    EXPECT_GT(unanswered, 0) << "no header block in the sweep filled the buffer";
}

// A client that reads every answer whole and then resets the connection got all of
// them: none may be logged as not sent. The last answer's completion was once noticed
// only at the connection's next turn, after the reset.
TEST_F(ServiceNetworkTest, AnswersReadWholeBeforeAResetAreLoggedAsSent) {
    StartGenerated();
    constexpr int kConnections = 200;
    for (int n = 0; n < kConnections; ++n) {
        Connection connection(port_);
        ASSERT_TRUE(connection.Connected());
        connection.Send(Get("/rppr.php?s=27612") + Get("/health") + Get("/rppr.php?itu&s=27612") +
                        Get("/rppr.php?s=26063&n=" + std::to_string(n)));
        ASSERT_EQ(Connection::Answers(connection.Receive(4, 5s)), 4) << n;
        connection.Reset();
    }
    EXPECT_EQ(AnswerTo("/health?end").rfind("HTTP/1.1 200 ", 0), 0u);
    int logged = 0;
    for (std::string line; (line = NextLogLine()).rfind("GET /health?end ", 0) != 0; ++logged)
        EXPECT_EQ(line.find("not sent"), std::string::npos) << line;
    EXPECT_EQ(logged, 4 * kConnections);
}

TEST_F(ServiceNetworkTest, IdleAndSlowClientsDoNotHoldUpOthers) {
    StartGenerated();
    // One client holds 200 idle connections (past its limit the server closes them),
    // another 8 that send a byte at a time.
    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<Connection>(port_, "127.0.0.3"));
    std::vector<std::unique_ptr<Connection>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<Connection>(port_, "127.0.0.4"));
        slow.back()->Send("GET /rppr.php?s=27612 HTTP/1.1\r\nHo");
    }
    // Answered while all of those still wait: none of them holds a thread.
    const std::string answer = AnswerTo("/rppr.php?s=27612", "127.0.0.2");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
    for (auto& connection : slow) connection->Send("s");
    EXPECT_NE(AnswerTo("/health", "127.0.0.2").find("\r\n\r\nok\n"), std::string::npos);
    // The idle client's connections within its limit stay open, the rest are closed.
    EXPECT_FALSE(idle.front()->ClosedWithin(100ms));
    EXPECT_TRUE(idle.back()->ClosedWithin(2s));
}

TEST_F(ServiceNetworkTest, ARequestCannotForgeALogLine) {
    StartGenerated();
    AnswerTo("/rppr.php?s=1%0AGET%20/forged%00\\x");
    const std::string line = NextLogLine();
    EXPECT_EQ(line.rfind("GET /rppr.php?s=1%0AGET%20/forged%00\\x5Cx HTTP/1.1 200 ", 0), 0u)
        << line;
    EXPECT_NE(line.find("station=1\\x0AGET /forged\\x00\\x5Cx unknown"), std::string::npos) << line;
    AnswerTo("/health");
    EXPECT_EQ(NextLogLine().rfind("GET /health HTTP/1.1 200", 0), 0u);
}

TEST_F(ServiceNetworkTest, StopsOnSigtermAfterTheRequestsInFlight) {
    StartGenerated();
    Connection waiting(port_);
    waiting.Send("GET /rppr.php?s=27612 HTTP/1.1\r\nHost: x\r\n");  // headers not complete
    std::this_thread::sleep_for(100ms);
    service_->Signal(SIGTERM);
    EXPECT_EQ(NextLogLine(), "stopping");
    // New connections are refused at once, the one in flight is finished.
    EXPECT_FALSE(Connection(port_).Connected());
    waiting.Send("\r\n");
    const std::string answer = waiting.Receive(1, 5s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
    EXPECT_EQ(service_->WaitFor(10s), 0);
}

TEST_F(ServiceNetworkTest, ListensOnIpv6WithTheAddressInBrackets) {
    if (access("/proc/net/if_inet6", F_OK) != 0) GTEST_SKIP() << "no IPv6 on this machine";
    Start({"--port", "0", "--listen", "::1", "--provider", "generated", "--stations",
           VELMARO_SHIPPED_STATIONS});
    EXPECT_EQ(base_.rfind("http://[::1]:", 0), 0u) << base_;
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<std::uint16_t>(port_));
    address.sin6_addr = in6addr_loopback;
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// The value of a header in a raw answer; empty when there is none.
std::string HeaderOf(const std::string& answer, const std::string& name) {
    const std::size_t at = answer.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size() + 4;
    return answer.substr(start, answer.find("\r\n", start) - start);
}

TEST_F(ServiceNetworkTest, ForecastsCarryTheirFreshnessAndATagForRevalidation) {
    StartGenerated({"--city-list", VELMARO_SHIPPED_CITY_LIST});
    for (const std::string target : {"/rppr.php?s=27612", "/forecasts5000/27612"}) {
        const std::string first = AnswerTo(target);
        EXPECT_EQ(HeaderOf(first, "Cache-Control"), "max-age=1800") << target;
        const std::string tag = HeaderOf(first, "ETag");
        ASSERT_EQ(tag.size(), 18u) << target;
        Connection again(port_);
        again.Send("GET " + target + " HTTP/1.1\r\nHost: x\r\nIf-None-Match: " + tag + "\r\n\r\n");
        const std::string revalidated = again.Receive(1, 5s);
        EXPECT_EQ(revalidated.rfind("HTTP/1.1 304 ", 0), 0u) << revalidated;
        EXPECT_EQ(HeaderOf(revalidated, "ETag"), tag);
        Connection other(port_);
        other.Send("GET " + target + " HTTP/1.1\r\nHost: x\r\nIf-None-Match: \"0\"\r\n\r\n");
        EXPECT_EQ(other.Receive(1, 5s).rfind("HTTP/1.1 200 ", 0), 0u);
    }
}

// As an operator or a test sets up the service that the program starts.
TEST_F(ServiceNetworkTest, TheUsersOptionsFileGivesOptionsThatTheCommandLineOverrides) {
    const auto conf = ConfigHome() / "velmaro" / "velmaro-forecast-service.conf";
    std::filesystem::create_directories(conf.parent_path());
    WriteFile(conf,
              "# the provider is a test's\nprovider = open-meteo\nupstream = http://127.0.0.1:1\n"
              "port = 0\nstations = " +
                  std::string(VELMARO_SHIPPED_STATIONS) + "\n");
    Start({"--provider", "generated"});
    EXPECT_NE(firstLine_.find("(generated forecasts)"), std::string::npos) << firstLine_;
    service_.reset();

    WriteFile(conf, "port = 0\ncache-minutes = soon\n");
    ChildProcess broken({VELMARO_FORECAST_SERVICE_BINARY, "--provider", "generated"});
    const std::string said = broken.NextLine();
    EXPECT_NE(said.find("--cache-minutes wants a number"), std::string::npos) << said;
    EXPECT_NE(said.find("(options from " + conf.string() + " and the command line)"),
              std::string::npos)
        << said;
    EXPECT_EQ(broken.Wait(), 2);
}

// The user's own options are for the user's own service: "provider = generated" there
// once silently overrode a site's --upstream.
TEST_F(ServiceNetworkTest, ASitesServiceDoesNotReadTheUsersOptionsFile) {
    const auto conf = ConfigHome() / "velmaro" / "velmaro-forecast-service.conf";
    std::filesystem::create_directories(conf.parent_path());
    WriteFile(conf, "provider = generated\n");
    Start({"--port", "0", "--provider", "open-meteo", "--upstream", "http://127.0.0.1:1",
           "--stations", VELMARO_SHIPPED_STATIONS});
    EXPECT_NE(firstLine_.find("(forecasts from http://127.0.0.1:1)"), std::string::npos)
        << firstLine_;
}

// Every option of the usage line has a line of its own in the help.
TEST_F(ServiceNetworkTest, TheHelpExplainsEveryOption) {
    ChildProcess help({VELMARO_FORECAST_SERVICE_BINARY, "--help"});
    std::vector<std::string> lines;
    for (int n = 0; n < 40; ++n) lines.push_back(help.NextLine());  // empty past the end
    EXPECT_EQ(help.Wait(), 0);
    const std::string usage = lines.front();
    int explained = 0;
    for (std::size_t at = 0; (at = usage.find("[--", at)) != std::string::npos; ++at) {
        const std::string option = usage.substr(at + 1, usage.find_first_of(" ]", at) - at - 1);
        const auto line = std::find_if(lines.begin() + 1, lines.end(), [&](const std::string& l) {
            return l.rfind("  " + option + " ", 0) == 0;
        });
        ASSERT_NE(line, lines.end()) << option;
        EXPECT_GT(line->size(), option.size() + 20) << *line;
        ++explained;
    }
    EXPECT_GE(explained, 15);
}

TEST_F(ServiceNetworkTest, TellsItsVersion) {
    ChildProcess version({VELMARO_FORECAST_SERVICE_BINARY, "--version"});
    EXPECT_EQ(version.NextLine(), "velmaro-forecast-service " + std::string(build::kVersion));
    EXPECT_EQ(version.WaitFor(10s), 0);
}

}  // namespace
}  // namespace velmaro
