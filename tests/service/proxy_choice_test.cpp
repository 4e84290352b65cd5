#include "provider/proxy_choice.h"

#include <string>

#include <gtest/gtest.h>

#include "provider/proxy_list.h"
#include "provider/upstream_proxy.h"
#include "settings/settings.h"
#include "temp_home.h"

namespace velmaro::service {
namespace {

struct SchemeCase {
    const char* list;
    const char* scheme;
    const char* proxy;
};

class ProxyForSchemeTest : public testing::TestWithParam<SchemeCase> {};

TEST_P(ProxyForSchemeTest, TakesTheSchemesEntryElseOneForAll) {
    EXPECT_EQ(ProxyForScheme(GetParam().list, GetParam().scheme), GetParam().proxy)
        << GetParam().list;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyForSchemeTest,
    testing::Values(SchemeCase{"proxy:3128", "https", "http://proxy:3128"},
                    SchemeCase{"proxy:3128;other:80", "https", "http://proxy:3128"},
                    SchemeCase{" proxy:3128  other:80", "https", "http://proxy:3128"},
                    SchemeCase{"http=web:80;https=secure:443", "https", "http://secure:443"},
                    SchemeCase{"http=web:80;https=secure:443", "http", "http://web:80"},
                    SchemeCase{"HTTPS=secure:443", "https", "http://secure:443"},
                    SchemeCase{"ftp=files:21;all:8080", "https", "http://all:8080"},
                    SchemeCase{"ftp=files:21", "https", ""},
                    SchemeCase{"socks=s:1080;https=socks5://s:1080", "https", "socks5://s:1080"},
                    SchemeCase{"", "https", ""}));

struct BypassCase {
    const char* host;
    const char* list;
    bool bypassed;
};

class BypassesProxyTest : public testing::TestWithParam<BypassCase> {};

TEST_P(BypassesProxyTest, MatchesWildcardsAndLocalNames) {
    EXPECT_EQ(BypassesProxy(GetParam().host, GetParam().list), GetParam().bypassed)
        << GetParam().host << " / " << GetParam().list;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BypassesProxyTest,
    testing::Values(
        BypassCase{"api.open-meteo.com", "*.open-meteo.com", true},
        BypassCase{"API.Open-Meteo.com", "*.open-meteo.com", true},
        BypassCase{"api.open-meteo.com", "*.example.org;*.open-meteo.com", true},
        BypassCase{"api.open-meteo.com", "<local>", false}, BypassCase{"intranet", "<local>", true},
        BypassCase{"api.open-meteo.com", "open-meteo.com", false},
        BypassCase{"10.1.2.3", "10.*", true}, BypassCase{"api.open-meteo.com", "", false},
        BypassCase{"api.open-meteo.com", "*", true}, BypassCase{"api.open-meteo.com", "api*", true},
        BypassCase{"api.open-meteo.com", "a*i*o*m", true},
        BypassCase{"api.open-meteo.com", "*meteo*com*", true}, BypassCase{"aaa", "a*aa", true},
        BypassCase{"aa", "a*aa", false}, BypassCase{"api.open-meteo.com", "*.open*.org", false},
        BypassCase{"api.open-meteo.com", "api.*.*.com", false}));

// A run of stars in a bypass entry once took time exponential in its length: each
// provider call of a user with such an entry waited for it.
TEST(BypassesProxyTest, ManyStarsAgainstALongHostAreQuick) {
    const std::string host(240, 'a');
    const std::string entry = std::string(40, '*') + "b";
    EXPECT_FALSE(BypassesProxy(host, entry + ";" + std::string(30, '*') + "a*" + "*b"));
    EXPECT_TRUE(BypassesProxy(host + "b", entry));
}

TEST(ProxyFromUrlTest, TakesALoginButNeverAPassword) {
    const UpstreamProxy proxy = ProxyFromUrl("http://alice@proxy.example.org:3128", "s3cret");
    EXPECT_TRUE(proxy.problem.empty()) << proxy.problem;
    EXPECT_EQ(proxy.address, "http://proxy.example.org:3128");
    EXPECT_EQ(proxy.login, "alice");
    EXPECT_EQ(proxy.password, "s3cret");
    EXPECT_EQ(proxy.Via("https://api.open-meteo.com/"),
              "http://proxy.example.org:3128 of --proxy, login alice");

    EXPECT_NE(ProxyFromUrl("http://alice:s3cret@proxy:3128", {}).problem.find("no password"),
              std::string::npos);
    for (const char* bad :
         {"proxy:3128", "ftp://proxy", "http://", "http://proxy:3128/path", "http://:3128",
          "http://alice@", "http://alice@:3128", "http://proxy:", "http://proxy:0",
          "http://proxy:65536", "http://proxy:31x8", "http://[]:3128"})
        EXPECT_FALSE(ProxyFromUrl(bad, {}).problem.empty()) << bad;
    EXPECT_NE(ProxyFromUrl("http://proxy:99999", {}).problem.find("port"), std::string::npos);
    EXPECT_NE(ProxyFromUrl("http://:3128", {}).problem.find("no host"), std::string::npos);
}

// A scheme's letters may be written in either case, as in any URL.
TEST(ProxyFromUrlTest, TakesASchemeInCapitals) {
    for (const char* url : {"HTTP://proxy:3128", "Http://proxy:3128/", "http://[::1]:3128"}) {
        const UpstreamProxy proxy = ProxyFromUrl(url, {});
        EXPECT_TRUE(proxy.problem.empty()) << url << ": " << proxy.problem;
    }
    EXPECT_EQ(ProxyFromUrl("HTTP://proxy:3128", {}).address, "http://proxy:3128");
}

// The user's choice in the settings dialog first, then the operator's, then the
// system's; read anew for each call.
class ChooseProxyTest : public TempHomeTest {
protected:
    ProxySources Sources() {
        ProxySources sources;
        sources.settings = Root() / "VIdorod.ini";
        sources.operatorProxy = ProxyFromUrl("http://operator:3128", {});
        sources.system = [this](const std::string& url) {
            systemAskedFor = url;
            UpstreamProxy proxy;
            proxy.kind = UpstreamProxy::Kind::Direct;
            return proxy;
        };
        return sources;
    }

    void SaveProxy(std::int32_t mode, const std::u16string& host, const std::u16string& port) {
        Settings settings;
        settings.ConnectionMode = static_cast<ConnectionKind>(mode);
        settings.ProxyHost = host;
        settings.ProxyPort = port;
        settings.ProxyLogin = u"alice";
        settings.ProxyPassword = u"s3cret";
        WriteSettings(Root() / "VIdorod.ini", settings);
    }

    std::string systemAskedFor;
};

TEST_F(ChooseProxyTest, TheSettingsProxyThenTheOperatorsThenTheSystems) {
    ProxySources sources = Sources();
    SaveProxy(2, u"office-proxy", u"8080");
    UpstreamProxy chosen = ChooseProxy(sources, "https://api.open-meteo.com/");
    EXPECT_EQ(chosen.kind, UpstreamProxy::Kind::Named);
    EXPECT_EQ(chosen.address, "office-proxy");
    EXPECT_EQ(chosen.port, 8080);
    EXPECT_EQ(chosen.login, "alice");
    EXPECT_EQ(chosen.password, "s3cret");
    EXPECT_EQ(chosen.origin, "VIdorod.ini");

    // "Direct" in the dialog, or no host, leaves the choice to the next source.
    SaveProxy(1, u"office-proxy", u"8080");
    EXPECT_EQ(ChooseProxy(sources, "https://api.open-meteo.com/").address, "http://operator:3128");
    SaveProxy(2, u"", u"8080");
    EXPECT_EQ(ChooseProxy(sources, "https://api.open-meteo.com/").origin, "--proxy");

    sources.operatorProxy.reset();
    EXPECT_EQ(ChooseProxy(sources, "https://api.open-meteo.com/").kind,
              UpstreamProxy::Kind::Direct);
    EXPECT_EQ(systemAskedFor, "https://api.open-meteo.com/");
}

TEST_F(ChooseProxyTest, AnUnusablePortInTheSettingsFailsTheCallWithTheReason) {
    ProxySources sources = Sources();
    for (const std::u16string port : {u"", u"0", u"65536", u"port"}) {
        SaveProxy(2, u"office-proxy", port);
        EXPECT_NE(ChooseProxy(sources, "https://api.open-meteo.com/").problem.find("port"),
                  std::string::npos);
    }
}

// "login:password@host" typed as the host: not used, and named in no log line.
TEST_F(ChooseProxyTest, AHostWithALoginInTheSettingsFailsTheCallAndIsNotNamed) {
    ProxySources sources = Sources();
    SaveProxy(2, u"bob:hunter2@office-proxy", u"8080");
    const UpstreamProxy chosen = ChooseProxy(sources, "https://api.open-meteo.com/");
    EXPECT_NE(chosen.problem.find("holds a login"), std::string::npos) << chosen.problem;
    for (const std::string& text : {chosen.problem, chosen.Via("https://api.open-meteo.com/")})
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
}

}  // namespace
}  // namespace velmaro::service
