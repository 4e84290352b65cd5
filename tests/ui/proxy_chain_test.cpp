// The program behind an office's proxy, end to end: its own service, started by the
// program, reaches the HTTPS provider only through a proxy that wants a login. Run by
// tests/system/proxy_chain_test.sh in a network namespace of its own, where the
// stand-in provider answers only the proxy's outgoing address; the script names the
// proxy's port, the provider and its certificate in the environment.
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "gui_fixture.h"
#include "refresh/refresh_cycle.h"
#include "settings/settings.h"
#include "text/utf8.h"
#include "ui/windows/Unit2.h"

using namespace velmaro;
using namespace velmaro::testing;

class ProxyChainTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    RecordingBoxes boxes;

    std::filesystem::path Dir() const { return home->path().toStdString(); }

    static std::string Variable(const char* name) {
        return qEnvironmentVariable(name).toStdString();
    }

    // Served and refused connections, as the provider counts them.
    static std::pair<int, int> ProviderCounts() {
        std::ifstream file(Variable("VELMARO_CHAIN_COUNTS"));
        std::string served, refused;
        int s = -1, r = -1;
        file >> served >> s >> refused >> r;
        return {s, r};
    }

    std::string ServiceLog() const {
        std::ifstream file(Dir() / ".state" / "velmaro" / "forecast-service.log");
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The user's settings as the dialog saves them, and the service's options as an
    // operator sets them for the service that the program starts.
    void SaveSettings(std::int32_t mode, const std::u16string& password) {
        Settings settings;
        settings.ConnectionMode = static_cast<ConnectionKind>(mode);
        settings.ProxyHost = u"127.0.0.1";
        settings.ProxyPort = FromUtf8(Variable("VELMARO_CHAIN_PROXY_PORT"));
        settings.ProxyLogin = u"alice";
        settings.ProxyPassword = password;
        WriteSettings(Dir() / "VIdorod.ini", settings);
        std::filesystem::create_directories(Dir() / ".config" / "velmaro");
        WriteBytes(Dir() / ".config" / "velmaro" / "velmaro-forecast-service.conf",
                   "provider = open-meteo\nupstream = " + Variable("VELMARO_CHAIN_PROVIDER") +
                       "\nca-file = " + Variable("VELMARO_CHAIN_CERTIFICATE") + "\n");
    }

    // The program's start-up, whose first refresh starts the user's own service.
    std::unique_ptr<Application> Start() {
        return std::make_unique<Application>(
            ApplicationSetup{std::string(kOwnService),
                             {Dir() / "VIdorod.ini", VELMARO_SHIPPED_CITY_LIST},
                             boxes,
                             [](const QUrl&) { return true; },
                             [] {}});
    }

private slots:
    void initTestCase() {
        if (Variable("VELMARO_CHAIN_PROXY_PORT").empty())
            QSKIP("run by tests/system/proxy_chain_test.sh");
    }

    // A home of its own for each case: its own runtime folder, so its own service.
    void init() {
        home = std::make_unique<QTemporaryDir>();
        for (const auto& [name, folder] : {std::pair{"HOME", ""},
                                           {"XDG_CONFIG_HOME", "/.config"},
                                           {"XDG_STATE_HOME", "/.state"},
                                           {"XDG_CACHE_HOME", "/.cache"},
                                           {"XDG_RUNTIME_DIR", "/runtime"}}) {
            qputenv(name, (home->path() + folder).toUtf8());
        }
        QDir().mkpath(home->path() + "/runtime");
        QFile::setPermissions(home->path() + "/runtime", QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);
        boxes.shown.clear();
    }

    void theProxyOfTheSettingsDeliversTheForecast() {
        SaveSettings(2, u"s3cret");
        const auto [servedBefore, refusedBefore] = ProviderCounts();
        auto app = Start();
        QVERIFY2(boxes.shown.empty(),
                 qPrintable(boxes.shown.empty() ? QString() : boxes.shown[0].text));
        QCOMPARE(app->State().FetchFailed, false);
        QCOMPARE(PartOf<QLabel>(app->Form2(), "Label4")->text(), QStringLiteral("Москва"));
        for (const char* label : {"Label1", "Label2", "Label3"})
            QVERIFY2(
                PartOf<QLabel>(app->Form2(), label)->text().contains(QStringLiteral("Температура")),
                qPrintable(PartOf<QLabel>(app->Form2(), label)->text()));
        QCOMPARE(ProviderCounts(), std::make_pair(servedBefore + 1, refusedBefore));
        const std::string log = ServiceLog();
        QVERIFY2(log.find("upstream=200") != std::string::npos, log.c_str());
        QVERIFY2(log.find("of VIdorod.ini, login alice") != std::string::npos, log.c_str());
    }

    void aWrongPasswordIsNoConnectionAndTheLogSaysWhy() {
        SaveSettings(2, u"Geheim-42");
        const auto before = ProviderCounts();
        auto app = Start();
        QCOMPARE(boxes.shown.size(), std::size_t(1));
        QCOMPARE(boxes.shown[0].text,
                 QString::fromStdU16String(std::u16string(kNoConnectionMessage)));
        QCOMPARE(ProviderCounts(), before);
        const std::string log = ServiceLog();
        QVERIFY2(log.find("upstream=407") != std::string::npos, log.c_str());
        QVERIFY2(log.find("(the proxy refused the login in Basic)") != std::string::npos,
                 log.c_str());
        QVERIFY2(log.find("Geheim") == std::string::npos, log.c_str());
    }

    void withoutTheProxyNothingReachesTheProvider() {
        SaveSettings(1, u"s3cret");
        const auto [servedBefore, refusedBefore] = ProviderCounts();
        auto app = Start();
        QCOMPARE(boxes.shown.size(), std::size_t(1));
        QCOMPARE(boxes.shown[0].text,
                 QString::fromStdU16String(std::u16string(kNoConnectionMessage)));
        const auto [served, refused] = ProviderCounts();
        QCOMPARE(served, servedBefore);
        QVERIFY(refused > refusedBefore);
    }
};

QTEST_MAIN(ProxyChainTest)
#include "proxy_chain_test.moc"
