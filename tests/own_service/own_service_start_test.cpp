// The program's start of the user's own service, with the real service in a
// scratch home of the test's: one copy, brought back after it was killed.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "child_process.h"
#include "own_service/own_service.h"
#include "own_service/own_service_folder.h"
#include "own_service/service_record.h"
#include "processes_linux.h"
#include "refresh/refresh_cycle.h"
#include "temp_home.h"
#include "text/utf8.h"
#include "tinyproxy.h"

namespace velmaro {
namespace {

class OwnServiceStartTest : public TempHomeTest {
protected:
    void TearDown() override {
        for (const pid_t pid : Services()) kill(pid, SIGKILL);
        TempHomeTest::TearDown();
    }

    OwnServicePlaces Places(std::vector<std::string> arguments = {}) const {
        // The scratch folder on the command line tells this test's services apart.
        arguments.insert(
            arguments.end(),
            {"--provider", "generated", "--city-list", VELMARO_SHIPPED_CITY_LIST, "--stations",
             VELMARO_SHIPPED_STATIONS, "--settings", (Root() / "VIdorod.ini").string()});
        return {OwnServiceFolder(), VELMARO_FORECAST_SERVICE_BINARY, OwnServiceLogFile(),
                arguments};
    }

    std::vector<pid_t> Services() const { return ProcessesMentioning(Root().string()); }

    static bool Healthy(const std::string& base) {
        httplib::Client client(base);
        const auto answer = client.Get("/health");
        return answer && answer->status == 200 && answer->body == "ok\n";
    }
};

TEST_F(OwnServiceStartTest, OneServiceIsStartedAndComesBackOnItsPortAfterAKill) {
    // A port of this test's own, recorded as if by an earlier run: the tests that run
    // beside it start services that take 8765 whenever it is free.
    ASSERT_TRUE(RecordServicePort(OwnServiceFolder(), TinyProxy::FreeLoopbackPort()));
    OwnService service(Places());
    EXPECT_EQ(service.RunningBase(), std::nullopt);
    const auto base = service.EnsureRunning();
    ASSERT_TRUE(base.has_value());
    EXPECT_TRUE(Healthy(*base));
    EXPECT_EQ(*base, LoopbackBase(*RecordedServicePort(OwnServiceFolder())));
    EXPECT_EQ(service.EnsureRunning(), base);
    ASSERT_EQ(Services().size(), 1u);

    kill(Services().front(), SIGKILL);
    // A killed process is listed as ended before its last thread has closed its files.
    for (int wait = 0; wait < 200 && service.RunningBase(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(service.RunningBase(), std::nullopt);
    // The record outlives the kill, so the service comes back where the browser's
    // week page points.
    EXPECT_EQ(service.EnsureRunning(), base);
    EXPECT_TRUE(Healthy(*base));
    EXPECT_EQ(Services().size(), 1u);
    const std::string log = ReadFile(OwnServiceLogFile());
    EXPECT_NE(log.find("this user's own service"), std::string::npos) << log;
}

TEST_F(OwnServiceStartTest, AServiceThatEndsAtOnceIsReportedInItsOwnWords) {
    OwnService service(Places({"--cache-minutes", "soon"}));
    try {
        service.EnsureRunning();
        FAIL() << "a service with a bad option started";
    } catch (const OwnServiceStartError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("exit code 2: velmaro-forecast-service: "
                            "--cache-minutes wants a number"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(Services().empty());
}

TEST_F(OwnServiceStartTest, ASecondCopyForTheSameUserLeavesTheFirstAndSaysWhere) {
    OwnService service(Places());
    const auto base = service.EnsureRunning();
    ASSERT_TRUE(base.has_value());
    ChildProcess second({VELMARO_FORECAST_SERVICE_BINARY, "--provider", "generated", "--stations",
                         VELMARO_SHIPPED_STATIONS});
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.NextLine(), "this user's forecast service runs already on port " +
                                     std::to_string(*RecordedServicePort(OwnServiceFolder())));
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_TRUE(Healthy(*base));
}

// A second start finds the first copy's lock whatever its session says: another
// runtime folder (a new log-in), none (su, cron), or options that would make it wait
// (a password file that is a FIFO) all end in "runs already".
TEST_F(OwnServiceStartTest, EveryStartOfTheUserFindsTheLockOfTheFirst) {
    OwnService service(Places());
    ASSERT_TRUE(service.EnsureRunning().has_value());
    const std::string says = "this user's forecast service runs already on port " +
                             std::to_string(*RecordedServicePort(OwnServiceFolder()));
    const std::filesystem::path fifo = Root() / "password-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path elsewhere = Root() / "new-runtime";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
    const struct {
        std::vector<std::string> environment;  // words for env(1)
        std::vector<std::string> options;
    } starts[] = {
        {{"XDG_RUNTIME_DIR=" + elsewhere.string()}, {}},
        {{"-u", "XDG_RUNTIME_DIR", "-u", "XDG_STATE_HOME", "-u", "XDG_CONFIG_HOME", "-u",
          "XDG_CACHE_HOME"},
         {}},
        {{}, {"--proxy", "http://alice@127.0.0.1:9", "--proxy-password-file", fifo.string()}}};
    for (const auto& [environment, options] : starts) {
        std::vector<std::string> command = {"env"};
        command.insert(command.end(), environment.begin(), environment.end());
        command.insert(command.end(), {VELMARO_FORECAST_SERVICE_BINARY, "--provider", "generated",
                                       "--stations", VELMARO_SHIPPED_STATIONS});
        command.insert(command.end(), options.begin(), options.end());
        ChildProcess second(command);
        ASSERT_TRUE(second.Started());
        EXPECT_EQ(second.WaitFor(std::chrono::seconds(10)), 0) << command[1];
        EXPECT_EQ(second.NextLine(), says) << command[1];
    }
    EXPECT_EQ(Services().size(), 1u);
}

// A lock that cannot be opened is not a running copy.
TEST_F(OwnServiceStartTest, AnUnusableLockIsReportedAsSuch) {
    std::filesystem::create_directories(OwnServiceFolder() / "service.lock");
    ChildProcess service({VELMARO_FORECAST_SERVICE_BINARY, "--provider", "generated", "--stations",
                          VELMARO_SHIPPED_STATIONS});
    EXPECT_EQ(service.WaitFor(std::chrono::seconds(10)), 1);
    const std::string line = service.NextLine();
    EXPECT_NE(line.find("cannot open the lock"), std::string::npos) << line;
}

TEST_F(OwnServiceStartTest, AStoppedServiceForgetsItsPort) {
    ChildProcess service({VELMARO_FORECAST_SERVICE_BINARY, "--provider", "generated", "--stations",
                          VELMARO_SHIPPED_STATIONS});
    ASSERT_TRUE(service.Started());
    EXPECT_EQ(service.NextLine().rfind("listening on http://127.0.0.1:", 0), 0u);
    EXPECT_TRUE(RecordedServicePort(OwnServiceFolder()).has_value());
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(), 0);
    EXPECT_EQ(RecordedServicePort(OwnServiceFolder()), std::nullopt);
}

// A web page whose name was made to resolve to 127.0.0.1 sends its own name as Host;
// the program and the browser's week page send the service's.
TEST_F(OwnServiceStartTest, TheServiceAnswersOnlyToItsLoopbackNames) {
    OwnService service(Places());
    const auto base = service.EnsureRunning();
    ASSERT_TRUE(base.has_value());
    const std::string port = std::to_string(*RecordedServicePort(OwnServiceFolder()));
    httplib::Client client(*base);
    const struct {
        std::string host;
        int status;
    } cases[] = {
        {"127.0.0.1:" + port, 200}, {"localhost:" + port, 200},    {"LOCALHOST", 200},
        {"[::1]:" + port, 200},     {"evil.example:" + port, 421}, {"127.0.0.1.evil.example", 421},
        {"localhost:80x", 421},     {"127.0.0.2:" + port, 421}};
    for (const auto& [host, status] : cases) {
        const auto answer = client.Get("/rppr.php?s=27612", {{"Host", host}});
        ASSERT_TRUE(answer) << host;
        EXPECT_EQ(answer->status, status) << host;
        if (status == 421) {
            EXPECT_EQ(answer->body.find("27612"), std::string::npos) << host;
        }
    }
}

// The program installed without its service: the refresh says so, by the path.
TEST_F(OwnServiceStartTest, ABrokenInstallGetsOneMessageThatNamesWhatIsMissing) {
    const auto folder = Root() / "program";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(VELMARO_REFRESH_PROBE, folder / "refresh_probe");
    ChildProcess probe({(folder / "refresh_probe").string()});
    ASSERT_TRUE(probe.Started());
    EXPECT_EQ(probe.NextLine(), "message: Не удаётся запустить службу прогнозов Velmaro.");
    EXPECT_EQ(probe.NextLine(), "Она не установлена: нет файла " +
                                    (folder / "velmaro-forecast-service").string() + ".");
    EXPECT_EQ(probe.NextLine(), "Переустановите Velmaro.");
    EXPECT_EQ(probe.Wait(), 1);
}

// A service that ends at once: the box says so in Russian and names the log, where
// the service's own words are.
TEST_F(OwnServiceStartTest, AServiceThatEndsAtOnceIsReportedWithItsLog) {
    OwnService service(Places({"--cache-minutes", "soon"}));
    try {
        service.EnsureRunning();
        FAIL() << "a service with a bad option started";
    } catch (const OwnServiceStartError& error) {
        const std::u16string box = ServiceStartMessage(error);
        EXPECT_NE(box.find(u"Она сразу завершилась"), std::u16string::npos);
        EXPECT_NE(box.find(FromUtf8(OwnServiceLogFile().string())), std::u16string::npos);
        EXPECT_EQ(box.find(u"wants a number"), std::u16string::npos);
        EXPECT_NE(ReadFile(OwnServiceLogFile()).find("--cache-minutes wants a number"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace velmaro
