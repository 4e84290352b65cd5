// The forecast service as a network server: a second copy, pipelining, request size,
// slow and idle clients, a graceful stop, the log, IPv6.
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "build_config.h"
#include "service_process.h"

namespace velmaro {
namespace {

using namespace std::chrono_literals;

// A TCP connection to 127.0.0.1, from another loopback address when asked, with
// blocking sends and bounded reads.
class Connection {
public:
    explicit Connection(int port, const char* from = nullptr) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (from != nullptr) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            inet_pton(AF_INET, from, &source.sin_addr);
            bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Connected() const { return connected_; }
    bool Send(std::string_view bytes) const {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    // What arrives until `count` answers are complete (by their Content-Length), the
    // connection closes or `limit` passes.
    std::string Receive(int count, std::chrono::milliseconds limit) const {
        std::string received;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Answers(received) < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd ready{fd_, POLLIN, 0};
            if (left <= 0ms || poll(&ready, 1, int(left.count())) <= 0) break;
            char buffer[65536];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, std::size_t(n));
        }
        return received;
    }

    // Whether the other end closes the connection within `limit`.
    bool ClosedWithin(std::chrono::milliseconds limit) const {
        pollfd ready{fd_, POLLIN, 0};
        char byte;
        return poll(&ready, 1, int(limit.count())) == 1 && recv(fd_, &byte, 1, 0) <= 0;
    }

    static int Answers(const std::string& text) {
        int count = 0;
        for (std::size_t at = 0; (at = text.find("HTTP/1.1 ", at)) != std::string::npos;) {
            const std::size_t headersEnd = text.find("\r\n\r\n", at);
            const std::size_t length = text.find("Content-Length: ", at);
            if (headersEnd == std::string::npos || length == std::string::npos) break;
            const std::size_t bodyEnd = headersEnd + 4 + std::stoul(text.substr(length + 16));
            if (bodyEnd > text.size()) break;
            ++count;
            at = bodyEnd;
        }
        return count;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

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

TEST_F(ServiceNetworkTest, TellsItsVersion) {
    ChildProcess version({VELMARO_FORECAST_SERVICE_BINARY, "--version"});
    EXPECT_EQ(version.NextLine(), "velmaro-forecast-service " + std::string(build::kVersion));
    EXPECT_EQ(version.WaitFor(10s), 0);
}

}  // namespace
}  // namespace velmaro
