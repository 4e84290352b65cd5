#include <algorithm>
#include <memory>
#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/program_run.h"
#include "gui_fixture.h"
#include "platform/file_io.h"
#include "settings/secret.h"
#include "settings/settings.h"
#include "ui/widgets/pictures.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

using namespace velmaro;
using namespace velmaro::testing;

// Every one-line text of a window holds its text in its place (a push button's text,
// as its size hint holds a style's minimum width), and no shown part lies over another
// of the same parent.
static void CheckTextsFit(QWidget& window, const char* family) {
    // Grouped by parent because geometry() is in the parent's coordinates: two rectangles can be
    // compared only when both parts have the same parent.
    std::map<QWidget*, std::vector<QWidget*>> siblings;
    for (QWidget* part : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(part);
        // Labels that wrap or hold a line break are left out, since their size hint is no fixed
        // single-line measure; labels without text, such as pictures, are left out too. Every kind
        // of button counts, radio buttons and check boxes included.
        const bool oneLine = label != nullptr ? !label->text().isEmpty() && !label->wordWrap() &&
                                                    !label->text().contains('\n')
                                              : qobject_cast<QAbstractButton*>(part) != nullptr;
        // isVisibleTo() asks whether the part would show if the window did. Parts on a tab page
        // that is not current fail this, so the caller has to go through the pages one by one.
        if (!oneLine || !part->isVisibleTo(&window)) continue;
        const auto* button = qobject_cast<QPushButton*>(part);
        // A push button needs its text's width plus 6 pixels, so a text 60 pixels wide needs 66.
        // The height of 0 means that a button's height is not checked.
        const QSize needed =
            button != nullptr
                ? QSize(button->fontMetrics().horizontalAdvance(button->text()) + 6, 0)
                : part->sizeHint();
        // On failure the macro returns from this helper alone; the test is marked as failed, but
        // the caller goes on with its next steps.
        QVERIFY2(needed.width() <= part->width() && needed.height() <= part->height(),
                 qPrintable(QStringLiteral("%1 in %2: %3x%4 in %5x%6")
                                .arg(part->objectName(), QString::fromLatin1(family))
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(part->width())
                                .arg(part->height())));
        siblings[part->parentWidget()].push_back(part);
    }
    // The outer part is a one-line text, while the other may be any shown sibling, an edit field
    // or a wrapped label for example. Image4 is skipped because it lies behind the whole main
    // window and would meet everything. Label1 and Label2 share one pixel row by design (87 + 74 =
    // 161, against a top of 160), but as texts of several lines they are never the outer part.
    for (const auto& [parent, parts] : siblings)
        for (QWidget* part : parts)
            for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (other != part && other->isVisibleTo(&window) &&
                    other->objectName() != QLatin1String("PasswordNote") &&
                    other->objectName() != QLatin1String("Image4"))
                    QVERIFY2(!part->geometry().intersects(other->geometry()),
                             qPrintable(part->objectName() + QStringLiteral(" over ") +
                                        other->objectName()));
}

// QObject has to be the first base, as moc requires. Qt Test runs the private slots in the order
// of their declaration, so a new test needs no registration beyond being a private slot here.
class VelmaroGuiTest : public QObject, public GuiFixture {
    Q_OBJECT

private slots:
    // Qt Test finds init() and cleanup() by these exact names and calls them around every test;
    // the fixture's capitalised methods would not be called by themselves. The Application is a
    // local of each test, so it is gone before cleanup() takes the server away.
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // The icon is made once; the windows and the tray icon share it. It is not the
    // application's window icon, which Qt's own tray window on X11 would take, sending
    // and so decoding every size as the program starts.
    void theApplicationIconIsDecodedOnce() {
        const QIcon first = ApplicationIcon();
        QCOMPARE(first.availableSizes().size(), 4);
        auto app = Start();
        // Copies of a QIcon share their data and with it the cache key, while an icon built anew
        // gets another key. Equal keys therefore prove that nothing made the icon a second time.
        QCOMPARE(ApplicationIcon().cacheKey(), first.cacheKey());
        QCOMPARE(app->Form2().windowIcon().cacheKey(), first.cacheKey());
        QCOMPARE(PartOf<QSystemTrayIcon>(app->Form2(), "TrayIcon1")->icon().cacheKey(),
                 first.cacheKey());
        QVERIFY(QGuiApplication::windowIcon().isNull());
    }

    void mainWindowLayout() {
        auto app = Start();
        TForm2& form = app->Form2();
        QCOMPARE(form.size(), QSize(575, 337));
        QCOMPARE(form.windowTitle(), QStringLiteral("Прогноз погоды от Зорвента - v2.0"));
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);

        // Positions are x, y, width and height in the window. The rows for the three days start 73
        // pixels apart: 87, 160 and 233. Image4 starts at -3 and is 341 high, so it ends at 338
        // and covers the window's 337 rows.
        const struct {
            const char* name;
            QRect geometry;
        } places[] = {{"Image4", {0, -3, 604, 341}}, {"Image1", {30, 87, 40, 40}},
                      {"Image2", {30, 160, 40, 40}}, {"Image3", {30, 233, 40, 40}},
                      {"Label1", {85, 87, 470, 74}}, {"Label2", {85, 160, 470, 74}},
                      {"Label3", {85, 233, 470, 74}}};
        for (const auto& place : places) {
            // Looked up as a plain QWidget since the table may mix kinds of parts. findChild()
            // with the check below fails this test alone, where PartOf() would end the whole run.
            auto* widget = form.findChild<QWidget*>(QString::fromLatin1(place.name));
            QVERIFY2(widget != nullptr, place.name);
            QCOMPARE(widget->geometry(), place.geometry);
        }
        // Pictures are drawn when the window shows.
        form.show();
        auto* image4 = form.findChild<QLabel*>("Image4");
        QCOMPARE(image4->pixmap().size(), QSize(620, 341));

        auto* label1 = form.findChild<QLabel*>("Label1");
        // family() gives the family that was asked for, not the one the system put in its place,
        // so this holds on a machine without Arial.
        QCOMPARE(label1->font().family(), QStringLiteral("Arial"));
        QCOMPARE(label1->font().pointSize(), 9);
        QVERIFY(label1->wordWrap());
        QCOMPARE(label1->palette().color(QPalette::WindowText), QColor(Qt::white));

        auto* label4 = form.findChild<QLabel*>("Label4");
        QCOMPARE(label4->pos(), QPoint(30, 42));
        QCOMPARE(label4->text(), QStringLiteral("Москва"));
        QCOMPARE(label4->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(label4->font().pointSize(), 12);
        QVERIFY(label4->font().bold());
        QCOMPARE(label4->palette().color(QPalette::WindowText), QColor(255, 251, 240));

        auto* label5 = form.findChild<QLabel*>("Label5");
        QCOMPARE(label5->text(), QStringLiteral("Подробнее"));
        QCOMPARE(label5->pos(), QPoint(432, 48));
        QVERIFY(label5->font().underline());
        QCOMPARE(label5->cursor().shape(), Qt::PointingHandCursor);

        QVERIFY(!form.findChild<QLabel*>("Image1")->pixmap().isNull());
        QCOMPARE(form.findChild<QLabel*>("Label2")->accessibleName(),
                 form.findChild<QLabel*>("Label2")->text());
        // Comes from the second record of kPayload, "2011-03-15;-7;0;1;90;0;10;750;752": the date,
        // -7 at night and 0 by day, the wind from 90, 10% and the pressures 750 and 752.
        // endsWith() leaves the text before the date unchecked.
        QVERIFY(form.findChild<QLabel*>("Label2")->text().endsWith(QStringLiteral(
            ", 15 марта: Облачно, дождь\nТемпература днём 0°, ночью -7°. Ветер восточный.\n"
            "Атмосферное давление ночью 750 мм рт.ст., днём 752 мм рт.ст.\nВероятность осадков "
            "10%")));
        QCOMPARE(form.findChild<QLabel*>("Image1")->accessibleName(),
                 QStringLiteral("День 1: Переменная облачность, без осадков"));
    }

    void trayAndMenu() {
        auto app = Start();
        TForm2& form = app->Form2();
        QCOMPARE(PartOf<QSystemTrayIcon>(form, "TrayIcon1")->toolTip(),
                 QStringLiteral("Прогноз погоды от Зорвента"));
        // 3,600,000 ms is one hour between refreshes.
        QCOMPARE(PartOf<QTimer>(form, "Timer1")->interval(), 3'600'000);
        QVERIFY(PartOf<QTimer>(form, "Timer1")->isActive());
        QStringList captions;
        for (QAction* action : PartOf<QMenu>(form, "PopupMenu1")->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions, (QStringList{"Прогноз на неделю", "Обновить прогноз", "-", "Настройки",
                                        "-", "Выход"}));

        // The program starts in the tray with its window hidden, and each click turns the window's
        // state over.
        QVERIFY(!form.isVisible());
        form.TrayIcon1Click();
        QVERIFY(form.isVisible());
        form.TrayIcon1Click();
        QVERIFY(!form.isVisible());

        // Activation by the tray: a double click toggles once.
        emit PartOf<QSystemTrayIcon>(form, "TrayIcon1")->activated(QSystemTrayIcon::Trigger);
        // A double click arrives as Trigger and then DoubleClick. If both toggled, the window
        // would be shown and hidden again at once, so it must still be visible after the pair.
        emit PartOf<QSystemTrayIcon>(form, "TrayIcon1")->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(form.isVisible());
        form.hide();

        form.findChild<QAction*>("N6")->trigger();
        QCOMPARE(opened.size(), size_t{1});
        // The 27612 at the end is the fixture's answer to a request with the "itu" parameter, so
        // the address is built from what the service said. The fixture records it instead of
        // opening a browser.
        QCOMPARE(opened[0], QUrl(server->Base().c_str() + QStringLiteral("/forecasts5000/27612")));
    }

    void failedDownloadBlocksTheTrayButNotTheRefreshCommand() {
        // Has to be set before Start(), whose first refresh must already get the 503.
        serviceDown = true;
        auto app = Start();
        TForm2& form = app->Form2();
        QCOMPARE(app->State().FetchFailed, true);
        form.TrayIcon1Click();
        QVERIFY(!form.isVisible());
        form.findChild<QAction*>("N5")->trigger();
        QVERIFY(form.isVisible());
        // The last box of the start was the one about the missing city list, so finding the
        // connection message at the end shows that the command really tried again.
        QCOMPARE(
            boxes.shown.back().text,
            QStringLiteral("Невозможно соедениться с сервером. Проверьте настройки подключения."));
    }

    void startUpOrder() {
        serviceDown = true;
        auto app = Start();
        QCOMPARE(boxes.shown.size(), size_t{2});  // the connection message, then the missing list
        // These flags were recorded at the moment the box came up. They show that the first
        // refresh runs before any window is visible and before the settings dialog is even made.
        QVERIFY(!boxes.shown[0].anyWindowVisible);
        QVERIFY(!boxes.shown[0].settingsDialogExists);
        // The fixture names a city list in a fresh folder but writes none, so this message comes
        // in every test that does not write the list itself.
        QCOMPARE(boxes.shown[1].text, QStringLiteral("Отсутствует файл с городами."));
        QVERIFY(!app->Form1().isVisible());
    }

    void closingHidesAndExitEnds() {
        auto app = Start();
        TForm2& form = app->Form2();
        form.show();
        // close() returns false because the window refuses the close event and hides instead,
        // which keeps the program running in the tray.
        QVERIFY(!form.close());
        QVERIFY(!form.isVisible());
        QVERIFY(PartOf<QSystemTrayIcon>(form, "TrayIcon1") != nullptr);
        form.show();
        form.findChild<QAction*>("N1")->trigger();
        QVERIFY(!form.isVisible());
        // The fixture's exit request just counts, so the program stays alive here and the test can
        // look at it afterwards.
        QCOMPARE(exits, 1);
    }

    // "Выход" ends through the event loop, also when asked for before it runs; a start
    // that fails is shown and ends with a non-zero status.
    void theProgramRunEndsThroughItsEventLoop() {
        QCOMPARE(RunProgram(boxes, [](const ExitRequest& exit) { QTimer::singleShot(0, exit); }),
                 0);
        // Here the request comes before the event loop exists. QCoreApplication::quit() has no
        // effect on a loop started later, so the request has to be remembered for this run to
        // return.
        QCOMPARE(RunProgram(boxes, [](const ExitRequest& exit) { exit(); }), 0);
        QVERIFY(boxes.shown.empty());
        // The runs above ended the showing of boxes, and RecordingBoxes drops everything after
        // that. Without this reset the error expected next would not be recorded.
        boxes.ended = false;
        QCOMPARE(RunProgram(boxes,
                            [](const ExitRequest&) {
                                throw std::runtime_error("The HTTP client cannot start");
                            }),
                 1);
        QCOMPARE(boxes.shown.size(), size_t{1});
        QCOMPARE(boxes.shown[0].text, QStringLiteral("The HTTP client cannot start"));
        QVERIFY(boxes.shown[0].error);

        // After "Выход" no further box of the ending program is shown.
        boxes.shown.clear();
        QCOMPARE(RunProgram(boxes,
                            [this](const ExitRequest& exit) {
                                exit();
                                boxes.ShowMessage(QStringLiteral("after the exit"));
                            }),
                 0);
        QVERIFY(boxes.shown.empty());
    }

    // A second ОК while the first one's box is open saves and refreshes nothing more.
    void aSecondOkWhileTheBoxIsOpenDoesNothing() {
        auto app = Start();
        TForm1& dialog = app->Form1();
        dialog.show();
        serviceDown = true;
        const std::size_t before = ServiceRequests();
        boxes.shown.clear();
        // Runs inside the first click, while its box counts as open. RecordingBoxes clears the
        // callback before calling it, so the nested click happens once and cannot recurse.
        boxes.whileShown = [&] { PartOf<QPushButton>(dialog, "Button1")->click(); };
        PartOf<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(boxes.shown.size(), size_t{1});
        // One request more than before: the first ОК refreshed and failed, which opened the box,
        // and the nested one asked the service for nothing.
        QCOMPARE(ServiceRequests(), before + 1);
        QVERIFY(!dialog.isVisible());
    }

    void settingsMenuShowsTheOneDialog() {
        auto app = Start();
        app->Form2().findChild<QAction*>("N2")->trigger();
        QVERIFY(app->Form1().isVisible());
        app->Form2().findChild<QAction*>("N2")->trigger();
        // Counts the windows of that name in the whole process; a menu command that made a new
        // dialog each time would give 2 here.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(
            std::count_if(windows.begin(), windows.end(),
                          [](QWidget* w) { return w->objectName() == QLatin1String("Form1"); }),
            1);
    }

    void dialogFirstStart() {
        // 700 entries, "10000;st0" to "10699;st699", make the list long enough for the station
        // selected by default, index 633. It has to be written before Start() so that the dialog
        // finds it.
        WriteBytes(files.cityList, [] {
            std::string list;
            for (int i = 0; i < 700; ++i)
                list += std::to_string(10000 + i) + ";st" + std::to_string(i) + "\r\n";
            return list;
        }());
        auto app = Start();
        TForm1& dialog = app->Form1();
        QCOMPARE(dialog.size(), QSize(513, 422));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки"));
        QCOMPARE(PartOf<QTabWidget>(dialog, "PageControl1")->tabText(0), QStringLiteral("Общие"));
        QCOMPARE(PartOf<QTabWidget>(dialog, "PageControl1")->tabText(1),
                 QStringLiteral("Подключение"));
        QCOMPARE(PartOf<QTabWidget>(dialog, "PageControl1")->currentIndex(), 0);
        QVERIFY(PartOf<QRadioButton>(dialog, "RadioButton1")->isChecked());
        QCOMPARE(dialog.ConnectionMode(), ConnectionKind::Direct);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 PartOf<QLineEdit>(dialog, "Edit1"), PartOf<QLineEdit>(dialog, "Edit2"),
                 PartOf<QLineEdit>(dialog, "Edit3"), PartOf<QLineEdit>(dialog, "Edit4"),
                 PartOf<QLabel>(dialog, "Label1"), PartOf<QLabel>(dialog, "Label4")})
            QVERIFY(!w->isEnabled());
        QVERIFY(!PartOf<QCheckBox>(dialog, "CheckBox1")->isChecked());
        QCOMPARE(PartOf<QComboBox>(dialog, "ComboBox1")->count(), 700);
        QCOMPARE(PartOf<QComboBox>(dialog, "ComboBox1")->currentIndex(), 633);
        QCOMPARE(PartOf<QLineEdit>(dialog, "Edit4")->echoMode(), QLineEdit::Password);
        QVERIFY(!PartOf<QPushButton>(dialog, "Button1")->isDefault() &&
                !PartOf<QPushButton>(dialog, "Button3")->isDefault());
        QCOMPARE(PartOf<QPushButton>(dialog, "Button1")->text(), QStringLiteral("ОК"));
        QCOMPARE(PartOf<QLineEdit>(dialog, "Edit1")->geometry(), QRect(120, 80, 169, 21));
        QCOMPARE(PartOf<QPushButton>(dialog, "Button3")->geometry(), QRect(430, 376, 73, 25));

        // Digits only in the port field.
        PartOf<QLineEdit>(dialog, "Edit2")->setEnabled(true);
        // The field was enabled by hand because the direct mode disables it, and a disabled widget
        // ignores key presses. The "a" is refused and typing goes on after it, giving 808.
        QTest::keyClicks(PartOf<QLineEdit>(dialog, "Edit2"), "80a8");
        QCOMPARE(PartOf<QLineEdit>(dialog, "Edit2")->text(), QStringLiteral("808"));
    }

    void dialogProxyModeCancelAndOk() {
        // The mode 5 selects the proxy just as the 2 used further down does, so the file need not
        // hold one exact number for it.
        WriteBytes(files.settings, "[settings]\r\nsConn=5\r\nproxy=p.local\r\n");
        auto app = Start();
        TForm1& dialog = app->Form1();
        QVERIFY(PartOf<QRadioButton>(dialog, "RadioButton2")->isChecked());
        QVERIFY(PartOf<QLineEdit>(dialog, "Edit1")->isEnabled());
        QCOMPARE(PartOf<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral("p.local"));

        // Direct, Cancel, shown again: still direct, and OK saves it with the proxy text kept.
        dialog.show();
        PartOf<QRadioButton>(dialog, "RadioButton1")->click();
        QVERIFY(!PartOf<QLineEdit>(dialog, "Edit1")->isEnabled());
        // Cancel hides the dialog without setting its controls back, so the choice of the direct
        // mode is still there when it is shown again and the next ОК saves it.
        PartOf<QPushButton>(dialog, "Button3")->click();
        QVERIFY(!dialog.isVisible());
        dialog.show();
        QVERIFY(PartOf<QRadioButton>(dialog, "RadioButton1")->isChecked());
        const std::size_t requestsBefore = server->Requests().size();
        PartOf<QPushButton>(dialog, "Button1")->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(server->Requests().size() > requestsBefore);
        const Settings saved = ReadSettings(files.settings);
        QCOMPARE(saved.ConnectionMode, ConnectionKind::Direct);
        QCOMPARE(QString::fromStdU16String(saved.ProxyHost), QStringLiteral("p.local"));
        // The missing city list offered Москва alone, selected.
        QCOMPARE(saved.StationIndex, 0);
        QCOMPARE(QString::fromStdU16String(saved.StationName), QStringLiteral("Москва"));
    }

    // With two entries the default index 633 is outside the list, so nothing is selected. ОК then
    // stores -1 and an empty name rather than picking a station, and still saves the connection
    // mode.
    void dialogOkWithoutStation() {
        WriteBytes(files.cityList, "1;a\r\n2;b\r\n");
        auto app = Start();
        TForm1& dialog = app->Form1();
        QCOMPARE(PartOf<QComboBox>(dialog, "ComboBox1")->currentIndex(), -1);
        PartOf<QRadioButton>(dialog, "RadioButton2")->click();
        PartOf<QPushButton>(dialog, "Button1")->click();
        const Settings saved = ReadSettings(files.settings);
        QCOMPARE(saved.StationIndex, -1);
        QCOMPARE(saved.StationName, std::u16string());
        QCOMPARE(saved.ConnectionMode, ConnectionKind::Proxy);
    }

    void checkBoxActsAtOnce() {
        auto app = Start();
        TForm1& dialog = app->Form1();
        PartOf<QCheckBox>(dialog, "CheckBox1")->click();
        QVERIFY(StartsWithTheSystem());
        // Cancel does not undo the registration, which the click on the box already made. The
        // AutoStart setting is still false because it is written by ОК, so the two can differ
        // until then.
        PartOf<QPushButton>(dialog, "Button3")->click();
        QCOMPARE(ReadSettings(files.settings).AutoStart, false);
        PartOf<QCheckBox>(dialog, "CheckBox1")->click();
        QVERIFY(!StartsWithTheSystem());
    }

    void unwritableSettingsKeepTheDialogOpen() {
        auto app = Start();
        TForm1& dialog = app->Form1();
        // The file has to exist before it can be made read-only, and the change comes after
        // Start() so that the start-up itself is not affected.
        WriteBytes(files.settings, "[settings]\r\n");
        std::filesystem::permissions(files.settings, std::filesystem::perms::owner_read);
        dialog.show();
        const std::size_t requestsBefore = server->Requests().size();
        PartOf<QPushButton>(dialog, "Button1")->click();
        QVERIFY(dialog.isVisible());
        // The refresh follows a successful save; when the save fails, no request goes out and the
        // dialog stays for another try.
        QCOMPARE(server->Requests().size(), requestsBefore);
        QVERIFY(boxes.shown.back().error);
        QCOMPARE(boxes.shown.back().text, QStringLiteral("Unable to write to ") +
                                              QString::fromStdString(files.settings.string()));
    }

    // A login typed into the host would be stored in the clear: the dialog says where
    // it goes, stays open and writes nothing.
    void aProxyHostWithALoginIsNotSaved() {
        auto app = Start();
        TForm1& dialog = app->Form1();
        dialog.show();
        const auto before = ReadBytes(files.settings);
        PartOf<QRadioButton>(dialog, "RadioButton2")->click();
        PartOf<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("alice:s3cret@proxy.local"));
        PartOf<QLineEdit>(dialog, "Edit2")->setText(QStringLiteral("3128"));
        const std::size_t requestsBefore = server->Requests().size();
        PartOf<QPushButton>(dialog, "Button1")->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(boxes.shown.back().error);
        QCOMPARE(boxes.shown.back().text, QString::fromUtf16(kProxyHostWithLogin));
        // Comparing the whole file, not just the host, also catches a save that left the host out
        // but wrote the port or the mode.
        QCOMPARE(ReadBytes(files.settings), before);
        QCOMPARE(server->Requests().size(), requestsBefore);

        // Correcting the host in the same open dialog must be enough: the refusal leaves the ОК
        // button working.
        PartOf<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("proxy.local"));
        PartOf<QPushButton>(dialog, "Button1")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(QString::fromStdU16String(ReadSettings(files.settings).ProxyHost),
                 QStringLiteral("proxy.local"));
    }

    // Where Tahoma is missing a wider font stands in: every label, box and button of
    // both windows still shows its whole text, and no control grows over another.
    void theWindowsHoldTheirTextsInTheFallbackFont() {
        auto app = Start();
        app->Form2().Timer1Timer();  // the main window with a forecast in it
        for (QWidget* window : std::initializer_list<QWidget*>{&app->Form1(), &app->Form2()}) {
            for (const char* family : {"DejaVu Sans", "Liberation Sans"}) {
                // A window's font reaches its children only for what they have not set themselves,
                // so a label with a family of its own keeps it.
                window->setFont(QFont(QString::fromLatin1(family), 8));
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window));
                auto* tabs = window->findChild<QTabWidget*>();
                // A window without tabs gets a single pass, with its file numbered 1.
                for (int page = 0; page < (tabs != nullptr ? tabs->count() : 1); ++page) {
                    if (tabs != nullptr) tabs->setCurrentIndex(page);
                    // Lets the page that has just become current finish its layout before anything
                    // is measured.
                    QCoreApplication::processEvents();
                    CheckTextsFit(*window, family);
                    // Keeps a picture of each page to look at, named like "Form1-2-DejaVu
                    // Sans.png". It is saved even when the check before it failed.
                    window->grab().save(
                        QString::fromStdString((std::filesystem::path(VELMARO_ARTEFACTS) /
                                                (window->objectName().toStdString() + "-" +
                                                 std::to_string(page + 1) + "-" + family + ".png"))
                                                   .string()));
                }
                window->hide();
            }
        }
    }

    void pastedLineBreaksNeverReachTheFile() {
        auto app = Start();
        TForm1& dialog = app->Form1();
        PartOf<QRadioButton>(dialog, "RadioButton2")->click();
        for (QLineEdit* edit :
             {PartOf<QLineEdit>(dialog, "Edit1"), PartOf<QLineEdit>(dialog, "Edit3"),
              PartOf<QLineEdit>(dialog, "Edit4")}) {
            edit->clear();
            // insert() puts the text in as one piece, as pasting does. If the line breaks
            // survived, "[pr]" and "stan=5" would become lines of their own in the file and could
            // change the station.
            edit->insert(QStringLiteral("x\r\n[pr]\r\nstan=5"));
            QCOMPARE(edit->text(), QStringLiteral("x[pr]stan=5"));
        }
        PartOf<QPushButton>(dialog, "Button1")->click();
        const Settings saved = ReadSettings(files.settings);
        QCOMPARE(QString::fromStdU16String(saved.ProxyHost), QStringLiteral("x[pr]stan=5"));
        // The missing city list leaves its single entry selected, index 0. A 5 here would mean
        // that the pasted text had been read as a setting.
        QCOMPARE(saved.StationIndex, 0);
    }

    void anUnreadablePasswordIsKeptAndSaidSo() {
        // The value has the form of a protected password but cannot be unprotected here. It is
        // kept in a variable so that the file can later be searched for exactly the same line.
        const std::string stored =
            "ppass=velmaro-protected:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        WriteBytes(files.settings,
                   "[settings]\r\nsConn=2\r\nproxy=p\r\nplogin=u\r\n" + stored + "\r\n");
        auto app = Start();
        // Said once per run, before the refresh that needs it fails.
        const QString advice = QString::fromStdU16String(UnreadablePasswordAdvice(files.settings));
        const auto advised = [&] {
            return std::count_if(boxes.shown.begin(), boxes.shown.end(),
                                 [&](const auto& box) { return box.text == advice; });
        };
        QCOMPARE(advised(), 1);
        // A second refresh with the same unreadable password; the count must stay at 1.
        app->Form2().Timer1Timer();
        QCOMPARE(advised(), 1);
        TForm1& dialog = app->Form1();
        QVERIFY(PartOf<QLineEdit>(dialog, "Edit4")->text().isEmpty());
        QVERIFY(!PartOf<QLineEdit>(dialog, "Edit4")->accessibleDescription().isEmpty());
        // isHidden() is used because the dialog is not on the screen: isVisible() would be false
        // for every part of it, whatever the note's own state.
        QVERIFY(!PartOf<QLabel>(dialog, "PasswordNote")->isHidden());
        QCOMPARE(PartOf<QLabel>(dialog, "PasswordNote")->text(), advice);
        PartOf<QPushButton>(dialog, "Button1")->click();
        // An empty password field here means "unknown", not "no password", so ОК must write the
        // stored line back unchanged. Searching with the line end makes sure that nothing was
        // added to it.
        QVERIFY(ReadBytes(files.settings)->find(stored + "\r\n") != std::string::npos);

        dialog.show();
        // Typing takes the note away at once, and from then on the field's text counts: the next
        // ОК replaces the unreadable value with "new".
        QTest::keyClicks(PartOf<QLineEdit>(dialog, "Edit4"), QStringLiteral("new"));
        QVERIFY(PartOf<QLineEdit>(dialog, "Edit4")->accessibleDescription().isEmpty());
        QVERIFY(PartOf<QLabel>(dialog, "PasswordNote")->isHidden());
        PartOf<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(QString::fromStdU16String(ReadSettings(files.settings).ProxyPassword),
                 QStringLiteral("new"));
    }
};

// Makes the QApplication and runs the slots. The include below it is needed because a Q_OBJECT
// class declared in a .cpp file has its moc code compiled in here.
QTEST_MAIN(VelmaroGuiTest)
#include "velmaro_gui_test.moc"
