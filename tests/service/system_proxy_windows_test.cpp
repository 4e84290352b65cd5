// The service's way out on Windows: the user's proxy settings as WinHTTP reads them,
// written where Windows keeps them in a scratch copy of the user's registry, and a
// stand-in proxy that answers in the provider's place.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_server.h"
// After the test server's Winsock headers, which must come before <windows.h>.
#include "provider/system_proxy.h"
#include "provider/upstream_client.h"
#include "scratch_current_user.h"

namespace velmaro::service {
namespace {

// The value that Internet Options writes: a header, then the proxy list, the bypass
// list and the PAC script's address, each a length and 8-bit text.
std::vector<unsigned char> ConnectionSettings(std::uint32_t flags, const std::string& proxy,
                                              const std::string& bypass) {
    std::vector<unsigned char> value;
    const auto word = [&value](std::uint32_t number) {
        for (int shift = 0; shift < 32; shift += 8) value.push_back((number >> shift) & 0xFF);
    };
    word(0x46);  // the settings' version
    word(0);
    word(flags);
    for (const std::string& text : {proxy, bypass, std::string()}) {
        word(static_cast<std::uint32_t>(text.size()));
        value.insert(value.end(), text.begin(), text.end());
    }
    return value;
}

class SystemProxyTest : public testing::Test {
protected:
    static constexpr std::uint32_t kDirect = 1, kProxy = 2;

    void Save(std::uint32_t flags, const std::string& proxy, const std::string& bypass) {
        const auto value = ConnectionSettings(flags, proxy, bypass);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet "
                                  L"Settings\\Connections",
                                  0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"DefaultConnectionSettings", 0, REG_BINARY, value.data(),
                       static_cast<DWORD>(value.size()));
        RegCloseKey(key);
    }

    ScratchCurrentUser scratch;
};

TEST_F(SystemProxyTest, TheUsersProxyAndItsBypassList) {
    Save(kDirect | kProxy, "127.0.0.1:3128", "<local>;*.example.org");
    UpstreamProxy proxy = SystemProxyFor("https://api.open-meteo.com/");
    EXPECT_EQ(proxy.kind, UpstreamProxy::Kind::Named);
    EXPECT_EQ(proxy.address, "http://127.0.0.1:3128");

    Save(kDirect | kProxy, "http=web:80;https=secure:443", "");
    EXPECT_EQ(SystemProxyFor("https://api.open-meteo.com/").address, "http://secure:443");

    Save(kDirect | kProxy, "127.0.0.1:3128", "*.open-meteo.com");
    EXPECT_EQ(SystemProxyFor("https://api.open-meteo.com/").kind, UpstreamProxy::Kind::Direct);

    Save(kDirect, "127.0.0.1:3128", "");
    EXPECT_EQ(SystemProxyFor("https://api.open-meteo.com/").kind, UpstreamProxy::Kind::Direct);
}

TEST_F(SystemProxyTest, AProviderCallGoesThroughTheProxyWinHttpNames) {
    // The stand-in proxy answers a forwarded request in the provider's place.
    TestServer standIn;
    standIn.server.Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    standIn.Start();
    Save(kDirect | kProxy, "127.0.0.1:" + std::to_string(standIn.Port()), "");

    // A provider address nothing listens on: only the proxy can answer for it.
    const std::string provider = "http://127.0.0.1:1";
    const UpstreamClient client(provider);
    const UpstreamAnswer answer =
        client.Get({"/v1/forecast?latitude=55.83"}, SystemProxyFor(provider + "/"));
    EXPECT_EQ(answer.status, 200) << answer.error;
    ASSERT_EQ(standIn.Requests().size(), 1u);
    EXPECT_EQ(standIn.Requests()[0].target, provider + "/v1/forecast?latitude=55.83");
}

}  // namespace
}  // namespace velmaro::service
