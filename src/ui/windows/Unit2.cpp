#include "ui/windows/Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include "forecast/day_texts.h"
#include "refresh/refresh_cycle.h"
#include "text/utf8.h"
#include "ui/boxes/handler_guard.h"
#include "ui/tray/no_tray_notice.h"
#include "ui/tray/notification_area.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/line_container.h"
#include "ui/widgets/link_label.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/window_layout.h"

namespace velmaro {
namespace {

QFont WindowFont(const char* family, int points, bool bold = false, bool underline = false) {
    QFont font(QString::fromLatin1(family), points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Labels draw their text in the WindowText colour. Working on a copy of the widget's palette keeps
// its other colours.
void Paint(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Where each part of the window sits. stationLabel_ and detailsLink_ take the width and height of
// their text.
constexpr Placement kLayout[] = {
    {"Image4", {0, -3, 604, 341}},  {"Image1", {30, 87, 40, 40}},
    {"Image2", {30, 160, 40, 40}},  {"Image3", {30, 233, 40, 40}},
    {"Label1", {85, 87, 470, 74}},  {"Label2", {85, 160, 470, 74}},
    {"Label3", {85, 233, 470, 74}}, {"Label4", {30, 42, 5, 19}},
    {"Label5", {432, 48, 0, 0}},    {"RichEdit1", {218, 432, 185, 32}},
};
constexpr const char* kDayImages[kForecastDays] = {"Image1", "Image2", "Image3"};
constexpr const char* kDayLabels[kForecastDays] = {"Label1", "Label2", "Label3"};
constexpr int kDays = static_cast<int>(kForecastDays);

}  // namespace

// schedule_ takes its clock from services_, so services_ must be declared before it in the class:
// members are initialised in the order of their declaration, not of this list.
TForm2::TForm2(MainWindowServices services)
    : services_(std::move(services)),
      schedule_(std::chrono::milliseconds(kRefreshIntervalMs), services_.bootClock) {
    setObjectName(QStringLiteral("Form2"));
    InstallAccessibleInterfaces();
    BuildLayout();
    BuildTray();

    hourlyTimer_ = new QTimer(this);
    hourlyTimer_->setObjectName(QStringLiteral("Timer1"));
    hourlyTimer_->setInterval(kRefreshIntervalMs);
    // Qt's default coarse timer may fire up to 5 percent early or late, which is 3 minutes in an
    // hour. An early shot could ask the schedule before the tick is due and be turned away.
    hourlyTimer_->setTimerType(Qt::PreciseTimer);
    connect(hourlyTimer_, &QTimer::timeout, this, [this] { RunDueTick(true); });
    hourlyTimer_->start();
    // Asks the same schedule at an interval of its own, so a tick that fell due without the hourly
    // timer firing is still found.
    wakeCheck_ = new QTimer(this);
    wakeCheck_->setObjectName(QStringLiteral("WakeCheck"));
    wakeCheck_->setInterval(kWakeCheckMs);
    connect(wakeCheck_, &QTimer::timeout, this, [this] { RunDueTick(false); });
    wakeCheck_->start();

    // The system's end-of-session query hides the window like any close request,
    // and never holds the session up.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { FormCloseQuery(); });

    // Comes last because the first refresh may already write to the labels and use the message
    // boxes.
    Guarded([this] { FormCreate(); });
}

void TForm2::BuildLayout() {
    setWindowTitle(QStringLiteral("Прогноз погоды от Зорвента - v2.0"));
    UseFixedFrame(*this, Qt::Window, {575, 337});
    setFont(WindowFont("Tahoma", 8));
    setWindowIcon(ApplicationIcon());
    setAccessibleName(windowTitle());

    background_ = Place(new QLabel(this), "Image4", kLayout);
    background_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (int day = 0; day < kDays; ++day) {
        auto* image = Place(new QLabel(this), kDayImages[day], kLayout);
        image->setAttribute(Qt::WA_TranslucentBackground);
        image->setAccessibleName(QStringLiteral("День %1: нет картинки").arg(day + 1));
        dayPictures_[day] = image;
    }
    // Created in this order for their stacking; the reading order is AccessibleChildren.
    const int labelOrder[kForecastDays] = {1, 2, 0};
    for (const int day : labelOrder) {
        if (day == 0) {
            stationLabel_ = Place(new QLabel(this), "Label4", kLayout);
            stationLabel_->setTextFormat(Qt::PlainText);
            stationLabel_->setFont(WindowFont("Tahoma", 12, true));
            Paint(stationLabel_, QColor(255, 251, 240));
            stationLabel_->setAccessibleName(QStringLiteral("Станция"));
        }
        auto* label = Place(new QLabel(this), kDayLabels[day], kLayout);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setFont(WindowFont("Arial", 9));
        Paint(label, Qt::white);
        dayLabels_[day] = label;
    }

    detailsLink_ = Place(new LinkLabel(QStringLiteral("Подробнее"), this), "Label5", kLayout);
    detailsLink_->setFont(WindowFont("Tahoma", 8, false, true));
    Paint(detailsLink_, Qt::white);
    detailsLink_->setAccessibleName(QStringLiteral("Подробнее: прогноз на неделю"));
    connect(detailsLink_, &LinkLabel::clicked, this,
            [this] { Guarded([this] { Label5Click(); }); });
    focusRing_ = new FocusRing(this);
}

// The menu is built whether or not a notification area exists yet, because MakeTrayIcon, which may
// run much later, attaches it to the icon.
void TForm2::BuildTray() {
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    const auto addItem = [this](const char* name, const QString& caption,
                                void (TForm2::*handler)()) {
        QAction* action = trayMenu_->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        // The handler pointer is captured by value because the action outlives both this lambda
        // and BuildTray.
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    addItem("N6", QStringLiteral("Прогноз на неделю"), &TForm2::N6Click);
    addItem("N5", QStringLiteral("Обновить прогноз"), &TForm2::N5Click);
    trayMenu_->addSeparator()->setObjectName(QStringLiteral("N4"));
    addItem("N2", QStringLiteral("Настройки"), &TForm2::N2Click);
    trayMenu_->addSeparator()->setObjectName(QStringLiteral("N3"));
    addItem("N1", QStringLiteral("Выход"), &TForm2::N1Click);

    ShowTrayWhenAvailable();
}

void TForm2::MakeTrayIcon() {
    trayIcon_ = new QSystemTrayIcon(ApplicationIcon(), this);
    trayIcon_->setObjectName(QStringLiteral("TrayIcon1"));
    trayIcon_->setToolTip(QStringLiteral("Прогноз погоды от Зорвента"));
    trayIcon_->setContextMenu(trayMenu_);
    // A double click arrives as a Trigger and then a DoubleClick: it toggles once.
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) Guarded([this] { TrayIcon1Click(); });
            });
}

// Calls itself again through a single-shot timer until a notification area is found; that branch
// returns without starting another timer, which ends the chain. The attempt counter is compared
// for equality, so the notice appears on one attempt only while the search goes on.
void TForm2::ShowTrayWhenAvailable() {
    const bool available =
        services_.trayAvailable ? services_.trayAvailable() : NotificationAreaAvailable();
    if (available) {
        // Qt settles on the kind of tray icon when the first one is made, so it is made
        // only once a notification area is there.
        if (trayIcon_ == nullptr) MakeTrayIcon();
        trayIcon_->show();
        if (trayNotice_ != nullptr) trayNotice_->close();
        return;
    }
    // A desktop may start its panel after the program: the notice waits a while,
    // and the icon goes there whenever a notification area comes.
    if (++trayAttempts_ == kTrayAttempts) ShowTrayNotice();
    // With this window as the context object, a pending shot is dropped if the window is destroyed
    // first.
    QTimer::singleShot(services_.trayRetry, this, [this] { ShowTrayWhenAvailable(); });
}

void TForm2::ShowTrayNotice() {
    // Without a tray icon there is no menu, so the notice carries its essential actions: show the
    // window, open the settings, exit.
    trayNotice_ = new NoTrayNotice(
        {[this] { Guarded([this] { ShowAndRaise(); }); },
         [this] { Guarded([this] { N2Click(); }); }, [this] { Guarded([this] { N1Click(); }); }},
        this);
    trayNotice_->setAttribute(Qt::WA_DeleteOnClose);
    ShowNormalInFront(*trayNotice_);
}

// Until a dialog has been set here, N2Click returns without doing anything.
void TForm2::SetSettingsDialog(QWidget* form1) { form1_ = form1; }

void TForm2::Guarded(const std::function<void()>& handler) { RunHandler(services_.boxes, handler); }

void TForm2::FormCreate() {
    hide();
    RefreshNow();
}

// Leaves schedule_ alone, so a refresh asked for through N5Click does not move the next timed one.
void TForm2::RefreshNow() { services_.refresh(*this); }

void TForm2::Timer1Timer() { RefreshNow(); }

// Both timers end here, and the schedule decides, not the timer that fired. When the wake check
// takes a tick 20 minutes late, the hourly timer counts a full interval from that moment instead
// of firing soon afterwards.
void TForm2::RunDueTick(bool fromTimer1) {
    if (!schedule_.TakeDueTick()) return;
    // A tick found by the wake check sets the hourly timer going from now again.
    if (!fromTimer1) hourlyTimer_->start();
    Guarded([this] { Timer1Timer(); });
}

void TForm2::TrayIcon1Click() {
    // After a failed fetch a click on the icon neither shows nor hides the window. N5Click and
    // ShowFromAnotherStart do not look at this flag and can still bring it up.
    if (services_.forecast.FetchFailed) return;
    if (IsOnScreen()) {
        hide();
        return;
    }
    ShowAndRaise();
}

// A minimised window is visible to Qt but not on the screen.
bool TForm2::IsOnScreen() const { return isVisible() && !isMinimized(); }

void TForm2::ShowAndRaise() { ShowNormalInFront(*this); }

void TForm2::ShowFromAnotherStart() { ShowAndRaise(); }

// The refresh runs before the window is shown, and if it throws, the window stays as it was. A
// window already on the screen is not raised again.
void TForm2::N5Click() {
    RefreshNow();
    if (!IsOnScreen()) ShowAndRaise();
}

void TForm2::N6Click() {
    // weekPageUrl, when set, takes precedence over the address held in the forecast. Either may
    // give no value, which is reported as having no connection.
    const std::optional<std::u16string> address =
        services_.weekPageUrl ? services_.weekPageUrl() : services_.forecast.WeeklyForecastUrl;
    if (!address) {
        ShowMessage(std::u16string(kNoConnectionMessage));
        return;
    }
    // Tolerant mode repairs small mistakes in the address, such as encoding a bare space as %20,
    // instead of rejecting it.
    const QUrl url(ToQString(*address), QUrl::TolerantMode);
    // If the browser cannot be opened, the message includes the address so the user can copy it by
    // hand.
    if (!services_.openUrl(url)) {
        services_.boxes.ShowMessage(
            QStringLiteral("Не удалось открыть страницу прогноза в браузере. Её адрес:\n") +
            url.toString());
    }
}

void TForm2::Label5Click() { N6Click(); }

void TForm2::N2Click() {
    if (form1_ == nullptr) return;
    ShowNormalInFront(*form1_);
}

// close() passes through closeEvent to FormCloseQuery, which hides the window but makes the tray
// icon visible. The icon must therefore be hidden after it, and the process ended explicitly,
// since the close itself is ignored.
void TForm2::N1Click() {
    close();
    if (trayIcon_ != nullptr) trayIcon_->hide();
    services_.exitProcess();
}

// Returns false on its only path, so closeEvent ignores the request and the window lives on
// hidden. The icon is made visible first, to leave the user a way back to the window.
bool TForm2::FormCloseQuery() {
    if (trayIcon_ != nullptr) trayIcon_->setVisible(true);
    hide();
    return false;
}

void TForm2::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) event->ignore();
}

void TForm2::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        shownBefore_ = true;
        CentreOnScreen(*this);
        // Tab reads the day texts. A label that takes focus lays its text out in a
        // text document at each setText, fonts and all: a hidden window cannot be
        // focused, so its labels take focus from its first show.
        for (QLabel* label : dayLabels_) label->setFocusPolicy(Qt::TabFocus);
        setTabOrder(dayLabels_[0], dayLabels_[1]);
        setTabOrder(dayLabels_[1], dayLabels_[2]);
        setTabOrder(dayLabels_[2], detailsLink_);
        InstallFallbackFonts();
        PlaceLineContainer(*this, QStringLiteral("RichEdit1"), kLayout);
    }
    if (!textsSized_) {
        stationLabel_->adjustSize();
        detailsLink_->adjustSize();
        textsSized_ = true;
    }
    // Pictures are made when the window first shows, for the screen it shows on: the
    // program starts hidden and may stay so for hours.
    if (background_->pixmap().isNull() ||
        background_->pixmap().devicePixelRatio() != devicePixelRatioF())
        background_->setPixmap(BackgroundPicture(devicePixelRatioF()));
    RedrawPictures();
    QWidget::showEvent(event);
}

void TForm2::RedrawPictures() {
    for (int day = 0; day < kDays; ++day)
        dayPictures_[day]->setPixmap(ConditionPicture(condition_[day], devicePixelRatioF()));
}

// The order in which the parts are read out: the station, the three days, then the link, whatever
// their stacking.
QList<QWidget*> TForm2::AccessibleChildren() const {
    return {stationLabel_, dayLabels_[0], dayLabels_[1], dayLabels_[2], detailsLink_};
}

void TForm2::SetDayCondition(int day, std::int32_t condition) {
    const std::u16string_view words = ConditionText(condition);
    // Stored before the early return, so a later RedrawPictures works from the new code and cannot
    // bring back the previous day's picture. The day must be 0 to 2; it is not checked here.
    condition_[day] = condition;
    if (words.empty()) {
        dayPictures_[day]->clear();
        dayPictures_[day]->setAccessibleName(QStringLiteral("День %1: нет картинки").arg(day + 1));
        return;
    }
    // A hidden window draws its pictures when it shows.
    if (isVisible()) dayPictures_[day]->setPixmap(ConditionPicture(condition, devicePixelRatioF()));
    dayPictures_[day]->setAccessibleName(QStringLiteral("День %1: ").arg(day + 1) +
                                         ToQString(std::u16string(words)));
}

void TForm2::SetDayText(int day, const std::u16string& text) {
    dayLabels_[day]->setText(ToQString(text));
    dayLabels_[day]->setAccessibleName(dayLabels_[day]->text());
}

void TForm2::SetStationName(const std::u16string& name) {
    stationLabel_->setText(ToQString(name));
    // Sizing a text lays out its font: a hidden window sizes its texts when it shows.
    if (isVisible())
        stationLabel_->adjustSize();
    else
        textsSized_ = false;
    stationLabel_->setAccessibleName(stationLabel_->text().isEmpty() ? QStringLiteral("Станция")
                                                                     : stationLabel_->text());
}

void TForm2::ShowMessage(const std::u16string& message) {
    services_.boxes.ShowMessage(ToQString(message));
}

}  // namespace velmaro
