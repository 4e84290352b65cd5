// The pieces of the user's own service that both systems provide: the port record,
// the owner check of a loopback connection, the lock and the detached start.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "test_server.h"
// After the test server's Winsock headers, which must come before <windows.h>.
#include "own_service/detached_process.h"
#include "own_service/loopback_owner.h"
#include "own_service/own_service.h"
#include "own_service/service_lock.h"
#include "own_service/service_record.h"
#include "temp_home.h"

namespace velmaro {
namespace {

class OwnServicePiecesTest : public TempHomeTest {};

TEST_F(OwnServicePiecesTest, TheRecordHoldsOnePortAndIsForgottenOnlyByItsOwner) {
    EXPECT_EQ(RecordedServicePort(Root()), std::nullopt);
    ASSERT_TRUE(RecordServicePort(Root(), 40001));
    EXPECT_EQ(RecordedServicePort(Root()), 40001);
    // A newer copy's record stays when an older copy stops.
    ForgetServicePort(Root(), 40002);
    EXPECT_EQ(RecordedServicePort(Root()), 40001);
    ForgetServicePort(Root(), 40001);
    EXPECT_EQ(RecordedServicePort(Root()), std::nullopt);
    for (const char* broken : {"", "port", "40001x", "0", "65536", "-1"}) {
        WriteFile(Root() / "service.port", broken);
        EXPECT_EQ(RecordedServicePort(Root()), std::nullopt) << broken;
    }
}

// Wine lists connections without their processes: there the owner is unknown.
TEST_F(OwnServicePiecesTest, AListenerOfThisUserIsNotAnotherUsersAndAnEmptyPortHasNone) {
    TestServer server;
    server.Start();
    const auto owner = ListenerOwner(server.Port(), std::chrono::seconds(1));
    ASSERT_TRUE(owner.has_value());
    EXPECT_NE(*owner, PeerOwner::AnotherUser);
#ifndef _WIN32
    EXPECT_EQ(*owner, PeerOwner::ThisUser);
#endif
    const int port = server.Port();
    server.Stop();
    EXPECT_EQ(ListenerOwner(port, std::chrono::seconds(1)), std::nullopt);
    // A connection that does not exist has no owner to trust.
    EXPECT_EQ(LoopbackPeerOwner(1, port), PeerOwner::AnotherUser);
}

TEST_F(OwnServicePiecesTest, OneLockHolderAtATime) {
    EXPECT_FALSE(ServiceLock::IsHeld(Root()));
    auto first = ServiceLock::Take(Root());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ServiceLock::IsHeld(Root()));
    EXPECT_EQ(ServiceLock::Take(Root()), nullptr);
    first.reset();
    EXPECT_FALSE(ServiceLock::IsHeld(Root()));
    EXPECT_NE(ServiceLock::Take(Root()), nullptr);
}

TEST_F(OwnServicePiecesTest, ADetachedProcessWritesItsLogAndEndsWithItsCode) {
    const auto log = Root() / "service.log";
    auto process =
        DetachedProcess::Start(VELMARO_FORECAST_SERVICE_BINARY, {"--cache-minutes", "soon"}, log);
    std::optional<int> code;
    for (int wait = 0; wait < 400 && !code; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        code = process->ExitCode();
    }
    EXPECT_EQ(code, 2);
    EXPECT_NE(ReadFile(log).find("--cache-minutes wants a number"), std::string::npos)
        << ReadFile(log);
    EXPECT_THROW(DetachedProcess::Start(Root() / "missing", {}, log), ProcessStartError);
}

TEST_F(OwnServicePiecesTest, AMissingServiceIsABrokenInstallNamedOnce) {
    OwnService service({Root(), Root() / "velmaro-forecast-service", Root() / "service.log", {}});
    try {
        service.EnsureRunning();
        FAIL() << "a missing service started";
    } catch (const OwnServiceStartError& error) {
        EXPECT_NE(std::string(error.what()).find("not installed"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace velmaro
