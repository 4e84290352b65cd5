/*
 * Drives the whole program through its real windows, with the browser, the message boxes, the boot
 * clock and the forecast service replaced by the fixture's own. Each test starts a fresh program
 * with Start, finds widgets and menu items by object name, acts on them, and then looks at window
 * state or at what the fixture recorded in boxes, opened and the service's request count. Fixture
 * values such as trayAvailable and the city list are set before Start, while bootNow is moved
 * afterwards to make hours pass. Results that arrive through the event loop are awaited with the
 * QTRY macros.
 */
#include <chrono>
#include <future>
#include <memory>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include "gui_fixture.h"
#include "shell/Unit2.h"
#include "ui/Unit1.h"
#include "ui/message_boxes.h"
#include "ui/pictures.h"
#include "ui/single_instance.h"

using namespace velmaro;
using namespace velmaro::testing;
using namespace std::chrono_literals;

// How the windows come back, the tray stays usable, the hourly tick keeps time
// across a suspend, and what assistive technology reads.
class WindowAndTrayTest : public QObject, public GuiFixture {
    Q_OBJECT

    // A socket in the test's home on Linux; on Windows a pipe name of this run's own.
    QString InstanceName() const {
#ifdef _WIN32
        return QStringLiteral("velmaro-test-%1").arg(QCoreApplication::applicationPid());
#else
        return home->filePath(QStringLiteral("velmaro.socket"));
#endif
    }

private slots:
    // Qt Test runs this once before the first test, so the windows look the same whatever desktop
    // style is set; init and cleanup then run around each test.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void aMinimisedWindowComesBackNormal() {
        auto app = Start();
        TForm2& form = app->Form2();
        form.show();
        form.showMinimized();
        QVERIFY(form.isMinimized());
        // Qt counts a minimised window as visible, so a toggle that asked isVisible alone would
        // hide the window here instead of restoring it. The second click meets a window that is
        // really on screen and hides it.
        form.TrayIcon1Click();
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMinimized());
        form.TrayIcon1Click();
        QVERIFY(!form.isVisible());

        form.show();
        form.showMinimized();
        // The refresh item also brings the window back, so that the user sees the new forecast.
        form.findChild<QAction*>("N5")->trigger();
        QVERIFY(!form.isMinimized());

        TForm1& dialog = app->Form1();
        dialog.show();
        dialog.showMinimized();
        // The settings dialog follows the same rule: opening it from the menu undoes a minimise.
        form.findChild<QAction*>("N2")->trigger();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isMinimized());
    }

    // With a real box open, a click on the main window's link still gets through.
    void anOpenBoxBlocksNoWindow() {
        auto app = Start();
        TForm2& form = app->Form2();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* link = form.findChild<QLabel*>("Label5");
        bool boxWasOpen = false;
        // Queued before the box opens, because ShowMessage does not return until the box is
        // closed; the lambda runs inside the box's own event loop. It stores what it saw in
        // boxWasOpen, as a failed QVERIFY in a lambda would leave the lambda and not the test.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            boxWasOpen = box != nullptr;
            // Through the window system, where input to a blocked window is dropped.
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                              link->mapTo(&form, link->rect().center()));
            // Closing the box lets ShowMessage return; otherwise the test would hang here.
            if (box != nullptr) box->accept();
        });
        QtMessageBoxes realBoxes;
        realBoxes.ShowMessage(QStringLiteral("Невозможно соедениться с сервером."));
        QVERIFY(boxWasOpen);
        QCOMPARE(opened.size(), std::size_t{1});
    }

    // A hundred stations, from "20000;Station 0" to "20099;Station 99", are far more than fit, so
    // the height of the list is decided by its row limit and not by its content.
    void theStationListDropsSixteenRows() {
        std::string list;
        for (int i = 0; i < 100; ++i)
            list += std::to_string(20000 + i) + ";Station " + std::to_string(i) + "\r\n";
        WriteBytes(files.cityList, list);
        auto app = Start();
        TForm1& dialog = app->Form1();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        PartOf<QComboBox>(dialog, "ComboBox1")->showPopup();
        QAbstractItemView* view = PartOf<QComboBox>(dialog, "ComboBox1")->view();
        QTRY_VERIFY(view->isVisible());
        int rowsShown = 0;
        // Rows scrolled out of sight have a rectangle outside the viewport, and a row cut by its
        // edge is not contained in it, so the sum counts fully visible rows.
        for (int row = 0; row < PartOf<QComboBox>(dialog, "ComboBox1")->count(); ++row)
            rowsShown +=
                view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)));
        PartOf<QComboBox>(dialog, "ComboBox1")->hidePopup();
        QCOMPARE(rowsShown, 16);
    }

    void withoutANotificationAreaTheUserIsToldOnce() {
        trayAvailable = false;
        auto app = Start();
        const QString told = QStringLiteral(
            "Область уведомлений не найдена, и значок программы показать негде. "
            "Чтобы открыть прогноз, запустите программу ещё раз.");
        // Counts boxes with exactly this text, so another message shown at start-up cannot disturb
        // the result.
        const auto count = [&] {
            return std::count_if(
                boxes.shown.begin(), boxes.shown.end(),
                [&](const RecordingBoxes::Shown& box) { return box.text == told; });
        };
        QTRY_COMPARE(count(), 1);
        // Gives a repeated notice time to appear; without the pause the second comparison would
        // prove nothing.
        QTest::qWait(50);
        QCOMPARE(count(), 1);
    }

    void aSecondStartAsksTheFirstToShow() {
        SingleInstance first(InstanceName());
        QVERIFY(first.BecomeFirst());
        QSignalSpy asked(&first, &SingleInstance::showRequested);
        // The second start runs beside the first's event loop, as another process
        // would: a pipe write may wait until the first has read it.
        auto second = std::async(std::launch::async, [name = InstanceName()] {
            // The name is captured by value, so the other thread does not touch the test object.
            // BecomeFirst returns false in the second start and makes the first emit
            // showRequested.
            return SingleInstance(name).BecomeFirst();
        });
        QTRY_COMPARE(asked.count(), 1);
        // The result is fetched only after the signal has come. Waiting for it earlier would stop
        // this thread's event loop, and the second start might then wait for a reader that never
        // reads.
        QVERIFY(!second.get());
    }

#ifndef _WIN32
    // On Linux the instance is a socket file: the user's alone, and one left behind
    // by a program that crashed does not stop a new start.
    void theSocketIsTheUsersAloneAndAStaleOneIsReplaced() {
        SingleInstance first(InstanceName());
        QVERIFY(first.BecomeFirst());
        // Qt reports the owner's rights under both the Owner and the User flags, so both are
        // masked out. A bit left over, for the group, for others or for execution, fails the test.
        QCOMPARE(QFileInfo(InstanceName()).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());

        const QString stale = home->filePath(QStringLiteral("stale.socket"));
        // An empty plain file plays the leftover: the path is taken, but nobody answers there.
        WriteBytes(stale.toStdString(), "");
        SingleInstance fresh(stale);
        QVERIFY(fresh.BecomeFirst());
    }
#endif

    void aWeekPageThatCannotOpenIsSaidWithItsAddress() {
        browserOpens = false;
        auto app = Start();
        app->Form2().findChild<QAction*>("N6")->trigger();
        // The address is the service's base, "/forecasts", and the week tail the service sent at
        // start-up. It is shown in the box so that the user can still copy it into a browser.
        QCOMPARE(boxes.shown.back().text,
                 QStringLiteral("Не удалось открыть страницу прогноза в браузере. Её адрес:\n") +
                     QString::fromStdString(server->Base()) +
                     QStringLiteral("/forecasts5000/27612"));
    }

    void theHourlyTickRunsARefresh() {
        auto app = Start();
        const std::size_t before = ServiceRequests();
        // The clock moves before the timer is shortened to 1 ms, so the tick is already due when
        // the timer fires. One refresh makes three requests: payload, week tail and official text.
        bootNow += 1h;
        PartOf<QTimer>(app->Form2(), "Timer1")->start(1);
        QTRY_COMPARE(ServiceRequests(), before + 3);
    }

    void aTickMissedAsleepRunsOnceOnWaking() {
        auto app = Start();
        TForm2& form = app->Form2();
        const std::size_t before = ServiceRequests();
        // Five ticks, at 1 to 5 hours, were missed, yet one refresh with its three requests must
        // make up for them.
        bootNow += 5h + 10min;
        PartOf<QTimer>(form, "WakeCheck")->start(1);
        QTRY_COMPARE(ServiceRequests(), before + 3);
        // The wake check goes on firing every millisecond, so in these 50 ms it looks many times
        // and must find nothing more due.
        QTest::qWait(50);
        QCOMPARE(ServiceRequests(), before + 3);
        // The next tick keeps the hour counted from start-up.
        bootNow = 6h - 2s;
        QTest::qWait(20);
        QCOMPARE(ServiceRequests(), before + 3);
        // The tick comes at 6 h and not at 6 h 10 min, so the late refresh has not shifted the
        // schedule.
        bootNow = 6h;
        QTRY_COMPARE(ServiceRequests(), before + 6);
        PartOf<QTimer>(form, "WakeCheck")->stop();
    }

    void theLinkOpensTheWeekPageOnAClick() {
        auto app = Start();
        TForm2& form = app->Form2();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.findChild<QLabel*>("Label5"), Qt::LeftButton);
        QCOMPARE(opened.size(), std::size_t{1});
    }

    void assistiveTechnologyReadsTheScreenInOrder() {
        auto app = Start();
        TForm2& form = app->Form2();
        form.show();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Window);
        QStringList names;
        for (int i = 0; i < window->childCount(); ++i)
            names << window->child(i)->text(QAccessible::Name);
        // Station name, three days and the link: the background and the day pictures are left out,
        // as they would be read as nameless items.
        QCOMPARE(names.size(), 5);
        QCOMPARE(names[0], QStringLiteral("Москва"));
        QVERIFY(names[1].contains(QStringLiteral("14 марта")));
        QVERIFY(names[2].contains(QStringLiteral("15 марта")));
        QVERIFY(names[3].contains(QStringLiteral("16 марта")));
        QCOMPARE(names[4], QStringLiteral("Подробнее: прогноз на неделю"));
        QCOMPARE(window->indexOfChild(window->child(3)), 3);

        QAccessibleInterface* link = window->child(4);
        QCOMPARE(link->role(), QAccessible::Link);
        QVERIFY(link->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // The press action must do what a mouse click does, since a screen reader's user has no
        // other way to activate the link.
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), std::size_t{1});
    }

    void tabFollowsTheScreenAndTheFocusIsDrawn() {
        auto app = Start();
        TForm2& form = app->Form2();
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* label1 = form.findChild<QWidget*>("Label1");
        // Focus is placed by hand on the first day, so the three Tab presses below must visit the
        // other two days and then the link.
        label1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(label1->hasFocus());
        const QImage first = form.grab().toImage();
        QStringList order;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(&form, Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"Label2", "Label3", "Label5"}));
        auto* ring = form.findChild<QWidget*>("FocusRing");
        QVERIFY(ring->isVisible());
        QVERIFY(ring->geometry().contains(form.findChild<QWidget*>("Label5")->geometry()));
        // A visible ring could still paint nothing; comparing the two pictures shows that moving
        // the focus changes what is drawn.
        QVERIFY(form.grab().toImage() != first);
    }

    void theBackgroundIsDrawnForTheScreensDensity() {
        // At density 2 the picture has twice the pixels each way, 620 to 1240 and 341 to 682. Its
        // pixel ratio makes Qt draw it at the same 620 by 341 size, only sharper.
        const QPixmap dense = BackgroundPicture(2.0);
        QCOMPARE(dense.size(), QSize(1240, 682));
        QCOMPARE(dense.devicePixelRatio(), 2.0);
        QCOMPARE(BackgroundPicture(1.0).size(), QSize(620, 341));
    }
};

// Supplies main with a QApplication. The moc file is included below because a Q_OBJECT class
// defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(WindowAndTrayTest)
#include "window_and_tray_test.moc"
