#include "start/service_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_home.h"

namespace velmaro::service {
namespace {

class ServiceOptionsTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        std::filesystem::create_directories(Root() / "beside");
        std::filesystem::create_directories(Root() / "share");
        WriteFile(Root() / "beside" / "mclist.dat", "27612;Москва\r\n");
        WriteFile(Root() / "share" / "mclist.dat", "27612;Москва\r\n");
        WriteFile(Root() / "share" / "stations.csv", "code,latitude,longitude,altitude\n");
    }

    ParsedOptions Parse(const std::vector<std::string>& arguments) const {
        return ParseServiceOptions(arguments, {Root() / "beside", Root() / "share"});
    }
};

TEST_F(ServiceOptionsTest, DefaultsAndFilesFoundBesideFirstThenInstalled) {
    const ParsedOptions parsed = Parse({});
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->port, 8765);
    EXPECT_EQ(parsed.options->listen, "127.0.0.1");
    EXPECT_EQ(parsed.options->providers,
              (std::vector<Provider>{Provider::OpenMeteo, Provider::MetNorway}));
    EXPECT_EQ(parsed.options->upstream, "https://api.open-meteo.com");
    EXPECT_EQ(parsed.options->metNorwayUpstream, "https://api.met.no");
    EXPECT_EQ(parsed.options->cacheMinutes, 30);
    EXPECT_EQ(parsed.options->cityList, Root() / "beside" / "mclist.dat");
    EXPECT_EQ(parsed.options->stations, Root() / "share" / "stations.csv");
}

TEST_F(ServiceOptionsTest, EveryOptionIsRead) {
    const ParsedOptions parsed = Parse(
        {"--port", "0", "--listen", "0.0.0.0", "--city-list", "a.dat", "--stations", "b.csv",
         "--provider", "generated", "--upstream", "http://127.0.0.1:9/", "--cache-minutes", "5"});
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->port, 0);
    EXPECT_EQ(parsed.options->listen, "0.0.0.0");
    EXPECT_EQ(parsed.options->cityList, "a.dat");
    EXPECT_EQ(parsed.options->stations, "b.csv");
    EXPECT_EQ(parsed.options->providers, std::vector<Provider>{Provider::Generated});
    EXPECT_EQ(parsed.options->upstream, "http://127.0.0.1:9");
    EXPECT_EQ(parsed.options->cacheMinutes, 5);
}

TEST_F(ServiceOptionsTest, BadOptionsGiveOneClearLine) {
    const std::vector<std::vector<std::string>> bad = {
        {"--port"},
        {"--port", "x"},
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port", "80x"},
        {"--provider", "other"},
        {"--provider", "open-meteo,"},
        {"--provider", "met-norway,met-norway"},
        {"--provider", "open-meteo,generated"},
        {"--met-norway-upstream", "api.met.no"},
        {"--met-norway-upstream", "https://user:s3cret@api.met.no"},
        {"--upstream", "ftp://host"},
        {"--upstream", "api.open-meteo.com"},
        {"--cache-minutes", "-5"},
        {"--cache-minutes", "1e3"},
        {"--listen", ""},
        {"--verbose", "1"},
        {"--proxy", "http://alice:s3cret@proxy:3128"},
        {"--proxy", "proxy:3128"},
        {"--proxy", "http://:3128"},
        {"--proxy", "http://alice@"},
        {"--proxy", "http://proxy:70000"},
        {"--upstream", "https://user:s3cret@api.open-meteo.com"},
        {"--proxy-password-file", "password"},
        {"extra"}};
    for (const auto& arguments : bad) {
        const ParsedOptions parsed = Parse(arguments);
        EXPECT_FALSE(parsed.options.has_value()) << arguments[0];
        EXPECT_FALSE(parsed.error.empty()) << arguments[0];
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << arguments[0];
        EXPECT_EQ(parsed.error.find("s3cret"), std::string::npos) << parsed.error;
    }
    const ParsedOptions capitals = Parse({"--upstream", "HTTPS://api.open-meteo.com/"});
    ASSERT_TRUE(capitals.options.has_value()) << capitals.error;
    EXPECT_EQ(capitals.options->upstream, "https://api.open-meteo.com");
}

TEST_F(ServiceOptionsTest, TheProvidersAreAskedInTheOrderGiven) {
    const struct {
        const char* value;
        std::vector<Provider> providers;
    } cases[] = {
        {"met-norway,open-meteo", {Provider::MetNorway, Provider::OpenMeteo}},
        {"met-norway", {Provider::MetNorway}},
        {"open-meteo", {Provider::OpenMeteo}},
    };
    for (const auto& c : cases) {
        const ParsedOptions parsed = Parse({"--provider", c.value});
        ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
        EXPECT_EQ(parsed.options->providers, c.providers) << c.value;
    }
    EXPECT_EQ(Parse({"--met-norway-upstream", "http://127.0.0.1:9/"}).options->metNorwayUpstream,
              "http://127.0.0.1:9");
}

TEST_F(ServiceOptionsTest, WithoutAnAddressItIsTheUsersOwnService) {
    EXPECT_FALSE(Parse({}).options->addressGiven);
    EXPECT_FALSE(Parse({"--provider", "generated"}).options->addressGiven);
    EXPECT_TRUE(Parse({"--port", "8765"}).options->addressGiven);
    EXPECT_TRUE(Parse({"--listen", "0.0.0.0"}).options->addressGiven);
}

TEST_F(ServiceOptionsTest, AnOptionsFileGivesTheWordsOfTheCommandLine) {
    const OptionsFile file = ReadOptionsFile(
        "# for the program's own service\n\nprovider = generated\r\n"
        "  upstream=http://127.0.0.1:9   # a test's provider\nproxy = http://alice@proxy:3128\n");
    ASSERT_TRUE(file.arguments.has_value()) << file.error;
    EXPECT_EQ(*file.arguments, (std::vector<std::string>{"--provider", "generated", "--upstream",
                                                         "http://127.0.0.1:9", "--proxy",
                                                         "http://alice@proxy:3128"}));
    // Later words win, so the command line, put after the files, wins over them.
    std::vector<std::string> words = *file.arguments;
    words.insert(words.end(), {"--provider", "open-meteo"});
    EXPECT_EQ(Parse(words).options->providers, std::vector<Provider>{Provider::OpenMeteo});

    for (const char* bad : {"provider generated\n", "ok = 1\n--port = 1\n", "= 1\n"}) {
        const OptionsFile broken = ReadOptionsFile(bad);
        EXPECT_FALSE(broken.arguments.has_value()) << bad;
        EXPECT_NE(broken.error.find("line "), std::string::npos) << bad;
    }
    EXPECT_NE(ReadOptionsFile("ok = 1\n--port = 1\n").error.find("line 2"), std::string::npos);
}

// As a Windows editor saves it: a byte-order mark first; a "#" inside a value is kept.
TEST_F(ServiceOptionsTest, AnOptionsFileMayBeginWithAByteOrderMark) {
    const OptionsFile file = ReadOptionsFile(
        "\xEF\xBB\xBFprovider = generated\nca-file = /etc/velmaro/ca#2.pem\t# the second\n");
    ASSERT_TRUE(file.arguments.has_value()) << file.error;
    EXPECT_EQ(*file.arguments, (std::vector<std::string>{"--provider", "generated", "--ca-file",
                                                         "/etc/velmaro/ca#2.pem"}));
}

TEST_F(ServiceOptionsTest, AMissingStationsFileIsNamedWithTheOptionThatGivesIt) {
    std::filesystem::remove(Root() / "share" / "stations.csv");
    const ParsedOptions parsed = Parse({});
    ASSERT_FALSE(parsed.options.has_value());
    EXPECT_NE(parsed.error.find("stations.csv"), std::string::npos);
    EXPECT_NE(parsed.error.find("--stations"), std::string::npos);
    EXPECT_TRUE(Parse({"--stations", "given.csv"}).options.has_value());
}

// A server may run the service without the program's city list.
TEST_F(ServiceOptionsTest, NoCityListFoundMeansNoNames) {
    std::filesystem::remove(Root() / "beside" / "mclist.dat");
    std::filesystem::remove(Root() / "share" / "mclist.dat");
    const ParsedOptions parsed = Parse({});
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_TRUE(parsed.options->cityList.empty());
}

}  // namespace
}  // namespace velmaro::service
