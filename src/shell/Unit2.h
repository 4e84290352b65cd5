#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "forecast/forecast_client.h"
#include "forecast/forecast_state.h"
#include "forecast/forecast_view.h"
#include "forecast/refresh_cycle.h"
#include "ui/message_boxes.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTimer;
class QAction;

namespace velmaro {

class LinkLabel;

// What the main window works with; tests pass their own openers and exit.
struct MainWindowServices {
    ForecastState& state;
    ForecastClient& client;
    RefreshFiles files;
    MessageBoxes& boxes;
    std::function<void(const QUrl&)> openUrl;
    std::function<void()> exitProcess;
};

// The main window: station name and three day blocks over the background, the tray
// icon with its menu, and the hourly refresh. It is hidden most of its life; closing
// it only hides it.
class TForm2 : public QWidget, public ForecastView {
    Q_OBJECT

public:
    static constexpr int kRefreshIntervalMs = 3'600'000;

    explicit TForm2(MainWindowServices services);

    // The settings dialog is made after this window; until then "Настройки" does nothing.
    void SetSettingsDialog(QWidget* form1);

    void FormCreate();
    void N1Click();
    void N2Click();
    void TrayIcon1Click();
    bool FormCloseQuery();
    void Timer1Timer();
    void Label5Click();
    void N5Click();
    void N6Click();

    void ClearDayPicture(int day) override;
    void SetDayPicture(int day, int pictureIndex) override;
    void SetDayText(int day, const std::u16string& text) override;
    void SetStationName(const std::u16string& name) override;
    void ShowMessage(const std::u16string& message) override;

    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void BuildTray();
    void ShowTrayWhenAvailable();
    void Guarded(const std::function<void()>& handler);
    void ShowAndRaise();
    void RedrawPictures();

    MainWindowServices services_;
    QPointer<QWidget> form1_;
    QLabel* Image4 = nullptr;
    QLabel* images_[3] = {};
    QLabel* labels_[3] = {};
    QLabel* Label4 = nullptr;
    LinkLabel* Label5 = nullptr;
    int pictureIndex_[3] = {-1, -1, -1};
    bool shownBefore_ = false;
    int trayAttempts_ = 0;
};

}  // namespace velmaro
