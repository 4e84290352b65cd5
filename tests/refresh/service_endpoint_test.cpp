#include "refresh/service_endpoint.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

struct AddressCase {
    const char* base;
    bool loopback;
};

class LoopbackAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(LoopbackAddressTest, TellsAServiceOnThisMachine) {
    EXPECT_EQ(IsLoopbackAddress(GetParam().base), GetParam().loopback) << GetParam().base;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoopbackAddressTest,
    testing::Values(
        AddressCase{"http://127.0.0.1:8765", true}, AddressCase{"http://127.0.0.1", true},
        AddressCase{"http://127.255.3.9:80", true}, AddressCase{"https://127.0.0.2", true},
        AddressCase{"http://localhost:8765", true}, AddressCase{"http://LocalHost.:8765", true},
        AddressCase{"http://forecast.localhost", true}, AddressCase{"http://[::1]:8765", true},
        AddressCase{"http://[0:0:0:0:0:0:0:1]:8765", true},
        AddressCase{"http://[::ffff:127.0.0.1]:8765", true},
        AddressCase{"http://user@127.0.0.1:8765", true},
        // Elsewhere, or only named like loopback.
        AddressCase{"http://128.0.0.1:8765", false}, AddressCase{"http://10.0.0.127", false},
        AddressCase{"http://127.0.0.1.example.org", false},
        AddressCase{"http://localhost.example.org", false},
        AddressCase{"http://127.0.0.256", false}, AddressCase{"http://[::2]:8765", false},
        AddressCase{"http://[::ffff:10.0.0.1]", false}, AddressCase{"http://[fe80::1]", false},
        AddressCase{"http://127.0.0.1@forecast.example.org", false},
        AddressCase{"http://forecast.example.org/127.0.0.1", false},
        AddressCase{"127.0.0.1:8765", false}));

TEST(OwnServiceBaseTest, AnAddressOnTheOwnServiceFollowsItsPort) {
    EXPECT_EQ(
        OnOwnServiceBase(u"http://127.0.0.1:8765/forecasts5000/27612", "http://127.0.0.1:40001"),
        u"http://127.0.0.1:40001/forecasts5000/27612");
    EXPECT_EQ(OnOwnServiceBase(u"http://127.0.0.1:8765/forecasts", "http://127.0.0.1:8765"),
              u"http://127.0.0.1:8765/forecasts");
    // Not the own service's address: as it is.
    EXPECT_EQ(OnOwnServiceBase(u"http://forecast.example.org:8765/forecasts", "http://127.0.0.1:1"),
              u"http://forecast.example.org:8765/forecasts");
}

}  // namespace
}  // namespace velmaro
