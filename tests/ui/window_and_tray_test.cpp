#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "app/russian_qt_texts.h"
#include "app/single_instance.h"
#include "gui_fixture.h"
#include "own_service/own_service_folder.h"
#include "protocol/conditions.h"
#include "ui/boxes/message_boxes.h"
#include "ui/widgets/pictures.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

#ifndef _WIN32
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#endif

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

    // Shows the window active and gives the named part the keyboard focus.
    static bool FocusIn(QWidget& window, const char* name) {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) return false;
        QWidget* part = PartOf<QWidget>(window, name);
        part->setFocus(Qt::TabFocusReason);
        return QTest::qWaitFor([part] { return part->hasFocus(); });
    }

    static QMessageBox* OpenBox() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible())
                return box;
        return nullptr;
    }

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    // The marks below a pictogram's cloud (rain, snow, hail) stand out from what they
    // are drawn on: the main window's dark blue at each day's place, and the week
    // page's white. Snow was once blue on blue.
    void everyPictogramStandsOutFromItsBackgrounds() {
        const QImage window = BackgroundPicture(1).toImage().convertToFormat(QImage::Format_ARGB32);
        QImage white(kPictogramSize, kPictogramSize, QImage::Format_ARGB32);
        white.fill(Qt::white);
        const auto luminance = [](QRgb c) {
            const auto channel = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) +
                   0.0722 * channel(qBlue(c));
        };
        const auto contrast = [&](QRgb a, QRgb b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        // Where the window shows the three days' pictures, on its background.
        const QPoint places[] = {{30, 90}, {30, 163}, {30, 236}};
        for (int condition = 1; condition <= kConditionCount; ++condition) {
            // The dry skies have nothing below their clouds but the clouds' edges.
            if (condition == kCloudyDry || condition == kPartlyCloudyDry ||
                condition == kFewCloudsDry)
                continue;
            const QImage picture =
                ConditionPicture(condition, 1).toImage().convertToFormat(QImage::Format_ARGB32);
            // Each background, and the share of the marks' pixels that must stand out
            // there: a third on the window, where the day's weather is read at a glance
            // (blue on its blue, snow stood out nowhere); on the page the marks' edges,
            // around cores as light as the page.
            struct Ground {
                QString name;
                std::function<QRgb(int, int)> pixel;
                int percent;
            };
            std::vector<Ground> grounds = {{QStringLiteral("the week page"),
                                            [&](int x, int y) { return white.pixel(x, y); }, 20}};
            for (const QPoint& place : places)
                grounds.push_back(
                    {QStringLiteral("the window at %1,%2").arg(place.x()).arg(place.y()),
                     [&, place](int x, int y) {
                         return window.pixel(place.x() + x, place.y() + y);
                     },
                     33});
            for (const auto& [name, ground, percent] : grounds) {
                int marks = 0;
                int standing = 0;
                for (int y = 29; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x) {
                        const QRgb mark = picture.pixel(x, y);
                        if (qAlpha(mark) < 128) continue;
                        const QRgb under = ground(x, y);
                        const double a = qAlpha(mark) / 255.0;
                        const QRgb shown = qRgb(int(qRed(mark) * a + qRed(under) * (1 - a)),
                                                int(qGreen(mark) * a + qGreen(under) * (1 - a)),
                                                int(qBlue(mark) * a + qBlue(under) * (1 - a)));
                        ++marks;
                        standing += contrast(shown, under) >= 3.0;
                    }
                QVERIFY2(standing * 100 >= marks * percent,
                         qPrintable(QStringLiteral("condition %1 on %2: %3 of %4 pixels stand out")
                                        .arg(condition)
                                        .arg(name)
                                        .arg(standing)
                                        .arg(marks)));
            }
        }
    }

    // The tray shows the icon at 16 to 32 px: nothing of it may touch the edge of its
    // box, where the sun's top ray was cut.
    void theIconKeepsInsideItsBoxes() {
        for (const int size : {16, 22, 24, 32}) {
            const QImage icon = ApplicationIcon()
                                    .pixmap(size, size)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(icon.width(), size);
            for (int i = 0; i < size; ++i)
                for (const QPoint edge :
                     {QPoint(i, 0), QPoint(i, size - 1), QPoint(0, i), QPoint(size - 1, i)})
                    QVERIFY2(qAlpha(icon.pixel(edge)) < 96,
                             qPrintable(QStringLiteral("%1 px: %2,%3 on the edge")
                                            .arg(size)
                                            .arg(edge.x())
                                            .arg(edge.y())));
        }
    }

    // Qt's own texts speak Russian too: the message box's button and the edit fields'
    // context menu were English inside the Russian program.
    void qtsOwnTextsAreRussian() {
        QTranslator* russian = InstallRussianQtTexts(*qApp);
        QVERIFY2(russian != nullptr, "no Russian translation of Qt found");
        QLineEdit edit;
        edit.setText(QStringLiteral("текст"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        int russianEntries = 0;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            const QString text = action->text();
            QVERIFY2(!text.contains(QStringLiteral("Copy")) &&
                         !text.contains(QStringLiteral("Paste")) &&
                         !text.contains(QStringLiteral("Select All")),
                     qPrintable(text));
            russianEntries += text.contains(QRegularExpression(QStringLiteral("[а-яА-Я]")));
        }
        QVERIFY(russianEntries >= 3);
        QCoreApplication::removeTranslator(russian);
        delete russian;
    }
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void aMinimisedWindowComesBackNormal() {
        auto app = Start();
        TForm2& form = app->Form2();
        form.show();
        form.showMinimized();
        QVERIFY(form.isMinimized());
        form.TrayIcon1Click();
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMinimized());
        form.TrayIcon1Click();
        QVERIFY(!form.isVisible());

        form.show();
        form.showMinimized();
        form.findChild<QAction*>("N5")->trigger();
        QVERIFY(!form.isMinimized());

        TForm1& dialog = app->Form1();
        dialog.show();
        dialog.showMinimized();
        form.findChild<QAction*>("N2")->trigger();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isMinimized());
    }

    // With a real box open, a click on the main window's link still gets through.
    // With a real box open, a click on the main window's link still gets through; the
    // box stays above the window it came up over, or above all when none is shown.
    void anOpenBoxBlocksNoWindowAndStaysAboveIt() {
        auto app = Start();
        TForm2& form = app->Form2();
        QtMessageBoxes realBoxes;
        QMessageBox* box = nullptr;
        const auto answerTheBox = [&](const std::function<void()>& meanwhile) {
            QTimer::singleShot(0, [&, meanwhile] {
                box = OpenBox();
                if (box != nullptr) {
                    meanwhile();
                    box->accept();
                }
            });
        };
        bool aboveAll = false;
        QString button;
        answerTheBox([&] {
            aboveAll = box->windowFlags() & Qt::WindowStaysOnTopHint;
            button = box->button(QMessageBox::Ok)->text();
        });
        realBoxes.ShowMessage(QStringLiteral("Невозможно соедениться с сервером."));
        QVERIFY(aboveAll);
        QCOMPARE(button, QStringLiteral("ОК"));  // Cyrillic, as the settings dialog's

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* link = form.findChild<QLabel*>("Label5");
        bool aboveTheWindow = false;
        answerTheBox([&] {
            aboveTheWindow = box->windowHandle()->transientParent() == form.windowHandle();
            // Through the window system, where input to a blocked window is dropped.
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                              link->mapTo(&form, link->rect().center()));
        });
        realBoxes.ShowMessage(QStringLiteral("Невозможно соедениться с сервером."));
        QVERIFY(aboveTheWindow);
        QCOMPARE(opened.size(), std::size_t{1});

        // After "Выход" no box opens any more.
        realBoxes.EndShowing();
        box = nullptr;
        answerTheBox([] {});
        realBoxes.ShowMessage(QStringLiteral("after the exit"));
        QTest::qWait(20);
        QVERIFY(box == nullptr);
    }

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
        for (int row = 0; row < PartOf<QComboBox>(dialog, "ComboBox1")->count(); ++row)
            rowsShown +=
                view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)));
        PartOf<QComboBox>(dialog, "ComboBox1")->hidePopup();
        QCOMPARE(rowsShown, 16);
    }

    // Without a notification area a notice comes after a while and reaches the
    // forecast, the settings and "Выход"; when one comes, the icon is made there and
    // the notice goes away. No icon is made before: Qt would settle on a kind of
    // icon for the process then.
    void withoutANotificationAreaANoticeStandsInForTheIcon() {
        trayAvailable = false;
        auto app = Start();
        const std::size_t boxesBefore = boxes.shown.size();
        TForm2& form = app->Form2();
        const auto notice = [&] { return form.findChild<QWidget*>("TrayNotice"); };
        QTRY_VERIFY(notice() != nullptr && notice()->isVisible());
        QVERIFY(form.findChild<QSystemTrayIcon*>("TrayIcon1") == nullptr);
        QCOMPARE(boxes.shown.size(), boxesBefore);  // a notice that blocks nothing, not a box

        PartOf<QPushButton>(*notice(), "ShowSettings")->click();
        QVERIFY(app->Form1().isVisible());
        PartOf<QPushButton>(*notice(), "ShowForecast")->click();
        QVERIFY(form.isVisible());

        trayAvailable = true;
        QTRY_VERIFY(notice() == nullptr);
        QVERIFY(PartOf<QSystemTrayIcon>(form, "TrayIcon1")->isVisible());
    }

    void theNoticesExitEndsTheProgram() {
        trayAvailable = false;
        auto app = Start();
        const auto notice = [&] { return app->Form2().findChild<QWidget*>("TrayNotice"); };
        QTRY_VERIFY(notice() != nullptr);
        PartOf<QPushButton>(*notice(), "Exit")->click();
        QCOMPARE(exits, 1);
    }

    void aSecondStartAsksTheFirstToShow() {
        SingleInstance first(InstanceName());
        QVERIFY(first.BecomeFirst());
        QSignalSpy asked(&first, &SingleInstance::showRequested);
        // The second start runs beside the first's event loop, as another process
        // would: a pipe write may wait until the first has read it.
        auto second = std::async(std::launch::async, [name = InstanceName()] {
            return SingleInstance(name).BecomeFirst();
        });
        QTRY_COMPARE(asked.count(), 1);
        QVERIFY(!second.get());
    }

#ifndef _WIN32
    // On Linux the instance is a socket file: the user's alone, and one left behind
    // by a program that crashed does not stop a new start.
    void theSocketIsTheUsersAloneAndAStaleOneIsReplaced() {
        SingleInstance first(InstanceName());
        QVERIFY(first.BecomeFirst());
        QCOMPARE(QFileInfo(InstanceName()).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());

        const QString stale = home->filePath(QStringLiteral("stale.socket"));
        WriteBytes(stale.toStdString(), "");
        SingleInstance fresh(stale);
        QVERIFY(fresh.BecomeFirst());
    }
    // Without a private $XDG_RUNTIME_DIR the socket lives in the own service's folder in
    // the home, never in the temporary folder, where another user could make the folder
    // first; one that is not private any more is not used.
    void withoutARuntimeFolderTheSocketIsInAPrivateFolder() {
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", home->path().toUtf8());
        const QString own = QString::fromStdString(OwnServiceFolder().string());
        QVERIFY(own.startsWith(home->path() + QStringLiteral("/.local/state/velmaro/")));

        qputenv("XDG_RUNTIME_DIR", home->path().toUtf8());  // readable by others: not used
        chmod(home->path().toUtf8().constData(), 0755);
        QCOMPARE(SingleInstance::DefaultName(), own + QStringLiteral("/velmaro.socket"));
        struct stat info {};
        QCOMPARE(lstat(own.toUtf8().constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t{0700});
        QVERIFY(!QFileInfo::exists(home->filePath(QStringLiteral("velmaro-%1").arg(geteuid()))));

        qunsetenv("XDG_RUNTIME_DIR");
        if (geteuid() == 0) {
            QCOMPARE(chown(own.toUtf8().constData(), 65534, 65534), 0);
            QVERIFY(SingleInstance::DefaultName().isEmpty());
            // Without a socket the program runs alone.
            QVERIFY(SingleInstance(SingleInstance::DefaultName()).BecomeFirst());
            QCOMPARE(chown(own.toUtf8().constData(), 0, 0), 0);
        }
        qputenv("TMPDIR", savedTemp);
        if (!savedRuntime.isEmpty()) qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }

    // A listener of another user under the socket's name is not this user's program:
    // it is told nothing, and this start runs.
    void anotherUsersListenerIsNotAsked() {
        if (geteuid() != 0) QSKIP("only root can listen as another user");
        const QString folder = home->filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(folder));
        chmod(home->path().toUtf8().constData(), 0755);
        chmod(folder.toUtf8().constData(), 0777);
        const QByteArray path = (folder + QStringLiteral("/velmaro.socket")).toUtf8();
        int ready[2], heard[2];
        QCOMPARE(pipe(ready), 0);
        QCOMPARE(pipe(heard), 0);
        const pid_t child = fork();
        if (child == 0) {
            // The other user's program: listens, and says what a connection sent.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
            const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
            if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                chmod(path.constData(), 0666) != 0 || listen(listener, 4) != 0)
                _exit(1);
            (void)!write(ready[1], "r", 1);
            pollfd waiting{listener, POLLIN, 0};
            char got[16] = {};
            if (poll(&waiting, 1, 3000) == 1) {
                const int connection = accept(listener, nullptr, nullptr);
                pollfd data{connection, POLLIN, 0};
                if (poll(&data, 1, 1000) == 1) (void)!read(connection, got, sizeof got - 1);
            }
            (void)!write(heard[1], got, std::strlen(got) + 1);
            _exit(0);
        }
        close(ready[1]);
        close(heard[1]);
        char byte = 0;
        QCOMPARE(read(ready[0], &byte, 1), ssize_t{1});
        SingleInstance mine(QString::fromUtf8(path));
        QVERIFY(mine.BecomeFirst());
        char got[16] = {};
        QVERIFY(read(heard[0], got, sizeof got) > 0);
        QCOMPARE(QByteArray(got), QByteArray());
        int status = 0;
        waitpid(child, &status, 0);
        close(ready[0]);
        close(heard[0]);
    }

#endif

    void aWeekPageThatCannotOpenIsSaidWithItsAddress() {
        browserOpens = false;
        auto app = Start();
        app->Form2().findChild<QAction*>("N6")->trigger();
        QCOMPARE(boxes.shown.back().text,
                 QStringLiteral("Не удалось открыть страницу прогноза в браузере. Её адрес:\n") +
                     QString::fromStdString(server->Base()) +
                     QStringLiteral("/forecasts5000/27612"));
    }

    void theHourlyTickRunsARefresh() {
        auto app = Start();
        const std::size_t before = ServiceRequests();
        bootNow += 1h;
        PartOf<QTimer>(app->Form2(), "Timer1")->start(1);
        QTRY_COMPARE(ServiceRequests(), before + 3);
    }

    void aTickMissedAsleepRunsOnceOnWaking() {
        auto app = Start();
        TForm2& form = app->Form2();
        const std::size_t before = ServiceRequests();
        bootNow += 5h + 10min;
        PartOf<QTimer>(form, "WakeCheck")->start(1);
        QTRY_COMPARE(ServiceRequests(), before + 3);
        QTest::qWait(50);
        QCOMPARE(ServiceRequests(), before + 3);
        // The next tick keeps the hour counted from start-up.
        bootNow = 6h - 2s;
        QTest::qWait(20);
        QCOMPARE(ServiceRequests(), before + 3);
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
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), std::size_t{1});
    }

    void tabFollowsTheScreenAndTheFocusIsDrawn() {
        auto app = Start();
        TForm2& form = app->Form2();
        QVERIFY(FocusIn(form, "Label1"));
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
        QVERIFY(form.grab().toImage() != first);
    }

    // Enter and Return press the focused button or link, as Space does; from the
    // station list Enter presses nothing, as the dialog has no default button.
    void enterActsOnTheFocusedButton() {
        auto app = Start();
        QVERIFY(FocusIn(app->Form2(), "Label5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(opened.size(), size_t{1});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(opened.size(), size_t{2});

        TForm1& dialog = app->Form1();
        QVERIFY(FocusIn(dialog, "ComboBox1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(FocusIn(dialog, "Button3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());

        // Shown again, the dialog may not become active at once: the key goes to the
        // button itself.
        dialog.show();
        QTest::keyClick(PartOf<QPushButton>(dialog, "Button1"), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(!dialog.isVisible());
    }

    // Every text of the main window reads at 4.5:1 at least against each pixel of
    // the rendered window behind it (WCAG's contrast ratio).
    void everyTextStandsOutFromTheArtworkBehindIt() {
        auto app = Start();
        TForm2& form = app->Form2();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const char* texts[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
        std::vector<std::pair<QRect, QColor>> behind;
        for (const char* name : texts) {
            auto* label = PartOf<QLabel>(form, name);
            behind.emplace_back(label->geometry(), label->palette().color(QPalette::WindowText));
            label->hide();
        }
        form.findChild<QWidget*>("FocusRing")->hide();
        const QImage window = form.grab().toImage();
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
                   0.0722 * channel(c.blue());
        };
        QStringList faint;
        for (std::size_t i = 0; i < behind.size(); ++i) {
            const auto& [area, text] = behind[i];
            double worst = 21.0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const double lighter = luminance(text),
                                 pixel = luminance(
                                     window.pixelColor(QPoint(x, y) * window.devicePixelRatio()));
                    worst = std::min(worst, (std::max(lighter, pixel) + 0.05) /
                                                (std::min(lighter, pixel) + 0.05));
                }
            if (worst < 4.5) faint << QStringLiteral("%1 %2:1").arg(texts[i]).arg(worst, 0, 'f', 2);
        }
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral(", "))));
    }

    void theBackgroundIsDrawnForTheScreensDensity() {
        const QPixmap dense = BackgroundPicture(2.0);
        QCOMPARE(dense.size(), QSize(1240, 682));
        QCOMPARE(dense.devicePixelRatio(), 2.0);
        QCOMPARE(BackgroundPicture(1.0).size(), QSize(620, 341));
    }
};

QTEST_MAIN(WindowAndTrayTest)
#include "window_and_tray_test.moc"
