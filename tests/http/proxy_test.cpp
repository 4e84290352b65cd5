#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "http/forecast_client.h"
#include "refresh/connection_settings.h"
#include "refresh/forecast_download.h"
#include "temp_home.h"
#include "test_server.h"
#include "tinyproxy.h"

namespace velmaro {
namespace {

// A real tinyproxy on 127.0.0.1 that wants Basic authentication, in front of an
// in-process service. Requests that went through it carry its Via header.
class ProxyTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        server.server.Get("/rppr.php", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        server.Start();

        proxy = std::make_unique<TinyProxy>(Root());
        ASSERT_TRUE(proxy->Started()) << "tinyproxy did not start";
        proxyPort = proxy->Port();
    }

    void TearDown() override {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        TempHomeTest::TearDown();
    }

    Settings ProxySettings(std::int32_t mode, const std::u16string& password = u"s3cret") const {
        Settings settings;
        settings.ConnectionMode = static_cast<ConnectionKind>(mode);
        settings.ProxyHost = u"127.0.0.1";
        const std::string port = std::to_string(proxyPort);
        settings.ProxyPort = std::u16string(port.begin(), port.end());
        settings.ProxyLogin = u"alice";
        settings.ProxyPassword = password;
        return settings;
    }

    // 0 when the download succeeded; whether it went through the proxy in viaProxy.
    std::int32_t Download(const Settings& settings, bool& viaProxy) {
        ForecastClient client;
        ApplyConnectionSettings(client, settings);
        const std::size_t before = server.Requests().size();
        const std::int32_t result = DownloadForecast(client, server.Base(), u"26063") ? 0 : 1;
        const auto seen = server.Requests();
        viaProxy = seen.size() > before && seen.back().headers.count("Via") > 0;
        return result;
    }

    TestServer server;
    int proxyPort = 0;
    std::unique_ptr<TinyProxy> proxy;
};

TEST_F(ProxyTest, TheRightLoginGoesThroughTheProxy) {
    bool viaProxy = false;
    EXPECT_EQ(Download(ProxySettings(2), viaProxy), 0);
    EXPECT_TRUE(viaProxy);
}

// Typed into the host, the login and password would show in every log of the proxy:
// such a host is used neither as a proxy nor to go directly.
TEST_F(ProxyTest, AProxyHostHoldingALoginIsNeverUsed) {
    Settings settings = ProxySettings(2);
    settings.ProxyHost = u"alice:s3cret@127.0.0.1";
    bool viaProxy = false;
    EXPECT_EQ(Download(settings, viaProxy), 1);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ProxyTest, AWrongLoginIsADownloadFailure) {
    bool viaProxy = false;
    EXPECT_EQ(Download(ProxySettings(2, u"wrong"), viaProxy), 1);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ProxyTest, EveryModeButOneUsesTheProxy) {
    for (const std::int32_t mode : {0, 2, 3, -1}) {
        bool viaProxy = false;
        EXPECT_EQ(Download(ProxySettings(mode), viaProxy), 0) << mode;
        EXPECT_TRUE(viaProxy) << mode;
    }
}

TEST_F(ProxyTest, DirectModeIgnoresAFilledHostAndTheEnvironment) {
    setenv("http_proxy", ("http://alice:s3cret@127.0.0.1:" + std::to_string(proxyPort)).c_str(), 1);
    setenv("HTTP_PROXY", ("http://alice:s3cret@127.0.0.1:" + std::to_string(proxyPort)).c_str(), 1);
    bool viaProxy = true;
    EXPECT_EQ(Download(ProxySettings(1), viaProxy), 0);
    EXPECT_FALSE(viaProxy);
}

TEST_F(ProxyTest, AnEmptyProxyHostConnectsDirectly) {
    Settings settings = ProxySettings(2);
    settings.ProxyHost.clear();
    bool viaProxy = true;
    EXPECT_EQ(Download(settings, viaProxy), 0);
    EXPECT_FALSE(viaProxy);
}

TEST_F(ProxyTest, APortWithTrailingLettersUsesItsLeadingDigits) {
    Settings settings = ProxySettings(2);
    settings.ProxyPort += u"abc";
    bool viaProxy = false;
    EXPECT_EQ(Download(settings, viaProxy), 0);
    EXPECT_TRUE(viaProxy);
}

TEST_F(ProxyTest, NoProxyInTheEnvironmentDoesNotBypassTheProxy) {
    for (const char* value : {"*", "127.0.0.1", "localhost,127.0.0.1"}) {
        setenv("no_proxy", value, 1);
        setenv("NO_PROXY", value, 1);
        bool viaProxy = false;
        EXPECT_EQ(Download(ProxySettings(2), viaProxy), 0) << value;
        EXPECT_TRUE(viaProxy) << value;
    }
}

// Each port comes after a cycle with the right one, so a port that libcurl refused
// cannot pass by reusing the previous cycle's.
TEST_F(ProxyTest, APortOutOfRangeFailsTheDownloadWithoutReachingTheNetwork) {
    for (const std::u16string_view port : {u"", u"0", u"-1", u"65536", u"99999", u"abc"}) {
        ForecastClient client;
        ApplyConnectionSettings(client, ProxySettings(2));
        ASSERT_TRUE(DownloadForecast(client, server.Base(), u"26063"));
        const std::size_t before = server.Requests().size();

        Settings settings = ProxySettings(2);
        settings.ProxyPort = std::u16string(port);
        ApplyConnectionSettings(client, settings);
        EXPECT_FALSE(DownloadForecast(client, server.Base(), u"26063"))
            << std::string(port.begin(), port.end());
        EXPECT_EQ(server.Requests().size(), before);
    }
}

}  // namespace
}  // namespace velmaro
