#include "http/url_host.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

TEST(UrlHostTest, IsTheHostLibcurlConnectsTo) {
    EXPECT_EQ(UrlHost("http://127.1:8765/rppr.php"), "127.0.0.1");
    EXPECT_EQ(UrlHost("http://2130706433"), "127.0.0.1");
    EXPECT_EQ(UrlHost("https://user:secret@Forecast.Example.org:443/x?y#z"),
              "Forecast.Example.org");
    EXPECT_EQ(UrlHost("http://[::1]:8765"), "::1");
    EXPECT_EQ(UrlHost("forecast.example.org/rppr.php"), std::nullopt);
    EXPECT_EQ(UrlHost("http://"), std::nullopt);
}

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
        // Written as libcurl also reads an IPv4 address: it connects these to 127.0.0.1.
        AddressCase{"http://127.1:8765", true}, AddressCase{"http://2130706433:8765", true},
        AddressCase{"http://0x7f.0.0.1:8765", true},
        // Elsewhere, or only named like loopback.
        AddressCase{"http://128.0.0.1:8765", false}, AddressCase{"http://10.0.0.127", false},
        AddressCase{"http://127.0.0.1.example.org", false},
        AddressCase{"http://localhost.example.org", false},
        AddressCase{"http://127.0.0.256", false}, AddressCase{"http://[::2]:8765", false},
        AddressCase{"http://[::ffff:10.0.0.1]", false}, AddressCase{"http://[fe80::1]", false},
        AddressCase{"http://127.0.0.1@forecast.example.org", false},
        AddressCase{"http://forecast.example.org/127.0.0.1", false},
        AddressCase{"127.0.0.1:8765", false}));

}  // namespace
}  // namespace velmaro
