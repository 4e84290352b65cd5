#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>

#include "app/application.h"
#include "test_server.h"
#include "text/base64.h"
#ifdef _WIN32
// After the test server's Winsock headers, which must come before <windows.h>.
#include "scratch_current_user.h"
#endif

namespace velmaro::testing {

// Records every box with what was on the screen when it came up.
class RecordingBoxes : public MessageBoxes {
public:
    struct Shown {
        QString text;
        bool error = false;
        bool anyWindowVisible = false;
        bool settingsDialogExists = false;
    };

    void ShowMessage(const QString& text) override { Record(text, false); }
    void ShowError(const QString& text) override { Record(text, true); }
    void EndShowing() override { ended = true; }

    std::vector<Shown> shown;
    bool ended = false;
    // Runs while the next box is open, as the user may act then.
    std::function<void()> whileShown;

private:
    void Record(const QString& text, bool error) {
        if (ended) return;
        Shown entry{text, error, false, false};
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            entry.anyWindowVisible |= widget->isVisible();
            entry.settingsDialogExists |= widget->objectName() == QLatin1String("Form1");
        }
        shown.push_back(entry);
        if (whileShown) std::exchange(whileShown, nullptr)();
    }
};

// A part of a window by its object name, the name the program gives it; a missing
// part ends the test run.
template <class Part>
Part* PartOf(const QObject& window, const char* name) {
    Part* part = window.findChild<Part*>(QString::fromLatin1(name));
    if (part == nullptr) qFatal("%s has no %s", qPrintable(window.objectName()), name);
    return part;
}

inline const std::string kPayload = EncodeBase64(
    "2011-03-14;-5;2;6;200;4;30;745;748;2011-03-15;-7;0;1;90;0;10;750;752;"
    "2011-03-16;-1;3;17;360;12;90;740;741");

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A temporary home, a forecast service on 127.0.0.1 and the program's start-up
// with recording boxes, a recording browser, a hand-moved boot clock and a tray
// whose presence the test decides. Init() before each test, Cleanup() after.
class GuiFixture {
protected:
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TestServer> server;
    RecordingBoxes boxes;
    std::vector<QUrl> opened;
    bool browserOpens = true;
    int exits = 0;
    bool serviceDown = false;
    bool trayAvailable = true;
    std::chrono::milliseconds bootNow{0};
    RefreshFiles files;

    std::unique_ptr<Application> Start() {
        ApplicationSetup setup{server->Base(), files, boxes,
                               [this](const QUrl& url) {
                                   opened.push_back(url);
                                   return browserOpens;
                               },
                               [this] { ++exits; }};
        setup.bootClock = [this] { return bootNow; };
        setup.trayAvailable = [this] { return trayAvailable; };
        setup.trayRetry = std::chrono::milliseconds(1);
        return std::make_unique<Application>(setup);
    }

    std::filesystem::path Dir() const { return home->path().toStdString(); }

    std::size_t ServiceRequests() const { return server->Requests().size(); }

    // Whether the program is registered to start with the system, where the home
    // of the test (or its scratch registry key) holds that registration.
    bool StartsWithTheSystem() const {
#ifdef _WIN32
        return RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"raveru", RRF_RT_REG_SZ, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
#else
        return std::filesystem::exists(Dir() / ".config" / "autostart" / "raveru.desktop");
#endif
    }

    void Init() {
        home = std::make_unique<QTemporaryDir>();
#ifdef _WIN32
        scratch = std::make_unique<ScratchCurrentUser>();
        CreateRunKey();
#else
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home->path() + "/.config").toUtf8());
#endif
        files = {Dir() / "VIdorod.ini", Dir() / "mclist.dat"};
        boxes.shown.clear();
        boxes.ended = false;
        boxes.whileShown = nullptr;
        opened.clear();
        browserOpens = true;
        exits = 0;
        serviceDown = false;
        trayAvailable = true;
        bootNow = std::chrono::milliseconds(0);
        server = std::make_unique<TestServer>();
        server->server.Get(
            "/rppr.php", [this](const httplib::Request& request, httplib::Response& response) {
                if (serviceDown) {
                    response.status = 503;
                    return;
                }
                response.set_content(request.has_param("itu") ? "27612" : kPayload, "text/plain");
            });
        server->server.Get("/rpprof.php", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "text/plain");
        });
        server->Start();
    }

    void Cleanup() {
        server.reset();
#ifdef _WIN32
        scratch.reset();
#endif
    }

private:
#ifdef _WIN32
    std::unique_ptr<ScratchCurrentUser> scratch;
#endif
};

}  // namespace velmaro::testing
