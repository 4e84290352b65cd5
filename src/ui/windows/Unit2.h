#pragma once

// Unit2: the main window, TForm2, object name "Form2", with the tray icon, its menu
// and the hourly refresh.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/boot_clock.h"
#include "protocol/weather.h"
#include "refresh/forecast_view.h"
#include "refresh/refresh_cycle.h"
#include "schedule/hourly_schedule.h"
#include "ui/boxes/message_boxes.h"
#include "ui/widgets/accessibility.h"

class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace velmaro {

class FocusRing;
class LinkLabel;

// Opens an address in the user's browser; false when it could not be handed over.
using UrlOpener = std::function<bool(const QUrl&)>;

// What the main window works with; tests pass their own openers, exit and clocks.
struct MainWindowServices {
    // Runs one refresh, showing its outcome in the view.
    std::function<void(ForecastView&)> refresh;
    // What the last refresh left: whether it failed, the week page's address.
    const RefreshResult& forecast;
    MessageBoxes& boxes;
    UrlOpener openUrl;
    std::function<void()> exitProcess;
    HourlySchedule::Clock bootClock = BootClockNow;
    std::function<bool()> trayAvailable = {};
    std::chrono::milliseconds trayRetry{2'000};
    // The week page's address as the browser is to get it; nothing when the service
    // cannot be reached. Unset: the address the last refresh left.
    std::function<std::optional<std::u16string>()> weekPageUrl = {};
};

// The main window: station name and three day blocks over the background, the tray
// icon with its menu, and the hourly refresh. It is hidden most of its life; closing
// it only hides it.
class TForm2 : public QWidget, public ForecastView, public AccessibleWindow {
    Q_OBJECT

public:
    static constexpr int kRefreshIntervalMs = 3'600'000;
    // How often the hourly tick is looked for beside its own timer, which stops
    // counting while the system is suspended.
    static constexpr int kWakeCheckMs = 30'000;
    // How many looks for the notification area (one a trayRetry, a minute by
    // default) before the notice stands in for the tray icon.
    static constexpr int kTrayAttempts = 30;

    explicit TForm2(MainWindowServices services);

    // The settings dialog is made after this window; until then "Настройки" does nothing.
    void SetSettingsDialog(QWidget* form1);

    // One refresh now, its outcome shown in this window: at start-up, every hour, from
    // the menu and after the settings dialog has saved.
    void RefreshNow();

    // The handlers, named after what runs them: the menu items N1-N6 of the tray
    // icon's menu, the "Подробнее" link detailsLink_, the hourly hourlyTimer_.
    void FormCreate();
    void N1Click();  // "Выход"
    void N2Click();  // "Настройки"
    void TrayIcon1Click();
    bool FormCloseQuery();
    void Timer1Timer();
    void Label5Click();  // "Подробнее"
    void N5Click();      // "Обновить прогноз"
    void N6Click();      // "Прогноз на неделю"

    // Another start of the program for this user asks for the window.
    void ShowFromAnotherStart();

    // The widgets that assistive technology reads, in the order they are on screen.
    QList<QWidget*> AccessibleChildren() const override;

    void SetDayCondition(int day, std::int32_t condition) override;
    void SetDayText(int day, const std::u16string& text) override;
    void SetStationName(const std::u16string& name) override;
    void ShowMessage(const std::u16string& message) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void BuildTray();
    void MakeTrayIcon();
    void ShowTrayWhenAvailable();
    void ShowTrayNotice();
    void Guarded(const std::function<void()>& handler);
    void ShowAndRaise();
    bool IsOnScreen() const;
    void RedrawPictures();
    void RunDueTick(bool fromTimer1);

    MainWindowServices services_;
    // Each part carries the name of its place as its object name, by which tests and
    // assistive technology find it; the members are named for what they hold.
    QSystemTrayIcon* trayIcon_ = nullptr;  // TrayIcon1
    QMenu* trayMenu_ = nullptr;            // PopupMenu1, items N1-N6
    QTimer* hourlyTimer_ = nullptr;        // Timer1
    QTimer* wakeCheck_ = nullptr;          // WakeCheck
    QPointer<QWidget> form1_;
    QLabel* background_ = nullptr;                // Image4
    QLabel* dayPictures_[kForecastDays] = {};     // Image1-Image3
    QLabel* dayLabels_[kForecastDays] = {};       // Label1-Label3
    QLabel* stationLabel_ = nullptr;              // Label4
    LinkLabel* detailsLink_ = nullptr;            // Label5, "Подробнее"
    std::int32_t condition_[kForecastDays] = {};  // 0: no picture
    FocusRing* focusRing_ = nullptr;
    HourlySchedule schedule_;
    bool shownBefore_ = false;
    bool textsSized_ = false;  // the station's name and the link sized to their texts
    int trayAttempts_ = 0;
    QPointer<QWidget> trayNotice_;
};

}  // namespace velmaro
