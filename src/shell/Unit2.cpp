/*
 * Runs the main window: it builds the widgets and the tray icon in code, then starts an hourly
 * timer and a first refresh. A refresh hands the window itself to RunRefreshCycle as the
 * ForecastView, and the results come back through the Set and Clear methods. Timer, menu and click
 * handlers run inside Guarded, so they share one way of reporting through the message boxes. While
 * the window is hidden, a day's picture is kept only as an index, and showEvent turns the indexes
 * into pixmaps. Closing leads to FormCloseQuery, which hides the window, so the program ends only
 * through N1Click.
 */
#include "shell/Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include "forecast/day_texts.h"
#include "text/utf8.h"
#include "ui/handler_guard.h"
#include "ui/link_label.h"
#include "ui/pictures.h"
#include "ui/qt_text.h"
#include "ui/window_layout.h"

namespace velmaro {
namespace {

QFont WindowFont(const char* family, int points, bool bold = false, bool underline = false) {
    QFont font(QString::fromLatin1(family), points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Only the text colour changes; the rest of the widget's palette is kept.
void Paint(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Keep trying for five minutes: a desktop may start its panel after the program.
constexpr int kTrayRetryMs = 2'000;
// 150 waits of 2,000 ms make 300 seconds.
constexpr int kTrayAttempts = 150;

}  // namespace

// The services hold references to the state, the client and the boxes, so these must outlive the
// window.
TForm2::TForm2(MainWindowServices services) : services_(std::move(services)) {
    setObjectName(QStringLiteral("Form2"));
    BuildLayout();
    BuildTray();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kRefreshIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    Timer1->start();

    // The system's end-of-session query hides the window like any close request,
    // and never holds the session up.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { FormCloseQuery(); });

    // This comes last because the first refresh calls back into the view, which needs the labels
    // and pictures that BuildLayout makes.
    Guarded([this] { FormCreate(); });
}

void TForm2::BuildLayout() {
    setWindowTitle(QStringLiteral("Прогноз погоды от Зорвента - v2.0"));
    UseFixedFrame(*this, Qt::Window, {575, 337});
    setFont(WindowFont("Tahoma", 8));
    setWindowIcon(ApplicationIcon());
    setAccessibleName(windowTitle());

    // Made first, so that it lies beneath all its later siblings.
    Image4 = Place(new QLabel(this), "Image4", 0, -3, 604, 341);
    Image4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image4->setAccessibleName(QStringLiteral("Фон"));

    const int tops[3] = {87, 160, 233};
    for (int day = 0; day < 3; ++day) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image%1").arg(day + 1));
        image->setGeometry(30, tops[day], 40, 40);
        image->setAttribute(Qt::WA_TranslucentBackground);
        image->setAccessibleName(QStringLiteral("День %1: нет картинки").arg(day + 1));
        images_[day] = image;
    }
    // Created in the window's original order, so painting keeps its stacking.
    const int labelOrder[3] = {1, 2, 0};
    // The numbers are day indexes, one less than in the object names: the first label made is
    // labels_[1], named "Label2". Labels are 74 high at steps of 73, so neighbours share a row of
    // pixels and the later one lies on top.
    for (const int day : labelOrder) {
        if (day == 0) {
            Label4 = Place(new QLabel(this), "Label4", 30, 42, 5, 19);
            Label4->setTextFormat(Qt::PlainText);
            Label4->setFont(WindowFont("Tahoma", 12, true));
            Paint(Label4, QColor(255, 251, 240));
            Label4->setAccessibleName(QStringLiteral("Станция"));
        }
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(day + 1));
        label->setGeometry(85, tops[day], 470, 74);
        label->setWordWrap(true);
        // Forecast text is shown letter for letter, even when it looks like markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setFont(WindowFont("Arial", 9));
        Paint(label, Qt::white);
        // A QLabel takes no focus by default; with it, the forecast can be reached by the Tab key.
        label->setFocusPolicy(Qt::TabFocus);
        labels_[day] = label;
    }

    Label5 = new LinkLabel(QStringLiteral("Подробнее"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->move(432, 48);
    Label5->setFont(WindowFont("Tahoma", 8, false, true));
    Paint(Label5, Qt::white);
    Label5->adjustSize();
    Label5->setAccessibleName(QStringLiteral("Подробнее: прогноз на неделю"));
    connect(Label5, &LinkLabel::clicked, this, [this] { Guarded([this] { Label5Click(); }); });

    // The city list's line container of the original window: never shown.
    auto* RichEdit1 = new QPlainTextEdit(QStringLiteral("RichEdit1"), this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(218, 432, 185, 32);
    RichEdit1->hide();
}

void TForm2::BuildTray() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The handler is a member pointer, captured by value because the connection outlives this
    // call.
    const auto addItem = [this](const char* name, const QString& caption, void (TForm2::*handler)()) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    addItem("N6", QStringLiteral("Прогноз на неделю"), &TForm2::N6Click);
    addItem("N5", QStringLiteral("Обновить прогноз"), &TForm2::N5Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N4"));
    addItem("N2", QStringLiteral("Настройки"), &TForm2::N2Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    addItem("N1", QStringLiteral("Выход"), &TForm2::N1Click);

    TrayIcon1 = new QSystemTrayIcon(ApplicationIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Прогноз погоды от Зорвента"));
    TrayIcon1->setContextMenu(PopupMenu1);
    // A double click arrives as a Trigger and then a DoubleClick: it toggles once.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) Guarded([this] { TrayIcon1Click(); });
    });
    ShowTrayWhenAvailable();
}

// Checks at once and then every two seconds. Attempts 1 to 150 each plan another check; the 151st,
// after five minutes, shows the icon even if no tray was found. The timer is bound to this window,
// so a pending check ends with it.
void TForm2::ShowTrayWhenAvailable() {
    if (QSystemTrayIcon::isSystemTrayAvailable() || ++trayAttempts_ > kTrayAttempts) {
        TrayIcon1->show();
        return;
    }
    QTimer::singleShot(kTrayRetryMs, this, [this] { ShowTrayWhenAvailable(); });
}

// The window does not own the dialog. The QPointer turns null when the dialog is destroyed, so
// N2Click's check also covers the time after that.
void TForm2::SetSettingsDialog(QWidget* form1) { form1_ = form1; }

void TForm2::Guarded(const std::function<void()>& handler) { RunHandler(services_.boxes, handler); }

void TForm2::FormCreate() {
    hide();
    Timer1Timer();
}

void TForm2::Timer1Timer() {
    // Day names come from the system's locale at each refresh, by ISO number: 1 is Monday, 7 is
    // Sunday.
    const WeekdayNameFunction weekdayName = [](int isoWeekday) {
        return QLocale::system().dayName(isoWeekday, QLocale::ShortFormat).toStdU16String();
    };
    RunRefreshCycle(services_.state, services_.client, services_.files, weekdayName, *this);
}

void TForm2::TrayIcon1Click() {
    // While the last fetch counts as failed, a click neither shows nor hides the window. N5Click
    // does not look at this and can still show it.
    if (services_.state.FetchFailed != 0) return;
    if (isVisible()) {
        hide();
        return;
    }
    ShowAndRaise();
}

void TForm2::ShowAndRaise() {
    show();
    raise();
    activateWindow();
}

// Refreshes first, so that a hidden window comes up with the new texts. One that is already
// visible is not raised.
void TForm2::N5Click() {
    Timer1Timer();
    if (!isVisible()) ShowAndRaise();
}

// The address is read from the state at the click, so it is the one the state holds now, not one
// from when the menu was built.
void TForm2::N6Click() { services_.openUrl(QUrl(ToQString(services_.state.WeeklyForecastUrl), QUrl::TolerantMode)); }

void TForm2::Label5Click() { N6Click(); }

void TForm2::N2Click() {
    if (form1_ == nullptr) return;
    form1_->show();
    form1_->raise();
    form1_->activateWindow();
}

void TForm2::N1Click() {
    // The order matters: close() reaches FormCloseQuery, which makes the tray icon visible again,
    // so the icon can be hidden only afterwards. close() itself does not end the program, which is
    // left to exitProcess.
    close();
    TrayIcon1->hide();
    services_.exitProcess();
}

bool TForm2::FormCloseQuery() {
    // The icon is the way back to a hidden window, so it is turned on before the window goes, even
    // if ShowTrayWhenAvailable is still waiting.
    TrayIcon1->setVisible(true);
    hide();
    return false;
}

void TForm2::closeEvent(QCloseEvent* event) {
    // FormCloseQuery answers false each time, so the event is ignored and Qt leaves the window
    // hidden but alive.
    if (!FormCloseQuery()) event->ignore();
}

void TForm2::showEvent(QShowEvent* event) {
    // Centred only on the first show; later the window stays where the user put it.
    if (!shownBefore_) {
        shownBefore_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QRect frame = frameGeometry();
            // On a free area of 1920 by 1040 the centre is (959, 519); a frame of 581 by 366 then
            // starts at (669, 336).
            move(area.center() - QPoint(frame.width() / 2, frame.height() / 2) + (pos() - frame.topLeft()));
        }
    }
    // Pictures are made when the window first shows, for the screen it shows on: the
    // program starts hidden and may stay so for hours.
    if (Image4->pixmap().isNull()) Image4->setPixmap(BackgroundPicture());
    // Done at each show, since indexes may have changed while hidden and the screen's pixel ratio
    // may differ from last time.
    RedrawPictures();
    QWidget::showEvent(event);
}

void TForm2::RedrawPictures() {
    for (int day = 0; day < 3; ++day) images_[day]->setPixmap(ConditionPicture(pictureIndex_[day], devicePixelRatioF()));
}

void TForm2::ClearDayPicture(int day) {
    // Without this reset, RedrawPictures would bring the old picture back at the next show.
    pictureIndex_[day] = -1;
    images_[day]->clear();
    images_[day]->setAccessibleName(QStringLiteral("День %1: нет картинки").arg(day + 1));
}

void TForm2::SetDayPicture(int day, int pictureIndex) {
    pictureIndex_[day] = pictureIndex;
    // A hidden window keeps just the index; showEvent draws it later.
    if (isVisible()) images_[day]->setPixmap(ConditionPicture(pictureIndex, devicePixelRatioF()));
    // Picture indexes start at 0 and condition numbers at 1, so picture 0 is described by
    // ConditionText(1). The name is set even while hidden, so it matches the index.
    images_[day]->setAccessibleName(
        QStringLiteral("День %1: ").arg(day + 1) +
        ToQString(std::u16string(ConditionText(pictureIndex + 1))));
}

void TForm2::SetDayText(int day, const std::u16string& text) {
    labels_[day]->setText(ToQString(text));
    labels_[day]->setAccessibleName(labels_[day]->text());
}

void TForm2::SetStationName(const std::u16string& name) {
    Label4->setText(ToQString(name));
    // The label is laid out only 5 pixels wide, and a name would be cut off without this.
    Label4->adjustSize();
    Label4->setAccessibleName(Label4->text().isEmpty() ? QStringLiteral("Станция") : Label4->text());
}

void TForm2::ShowMessage(const std::u16string& message) { services_.boxes.ShowMessage(ToQString(message)); }

}  // namespace velmaro
