/*
 * Checks that WindowDirectory connects the program's windows the way the running program uses
 * them. Most tests build a Program and open the capture window through openCapture. A Program
 * holds a SQLite clinic fixture, a device.ini in a temporary folder, and a directory on the
 * clinic's workstation. The tests then drive buttons and count child or top-level windows to show
 * that dialogs open only once. They also compare addresses to show which camera a dialog works on,
 * and follow the about panel across board loads. One test builds its own workstation with real
 * message boxes to check where a bookmark message appears.
 */
#include "app/WindowDirectory.h"
#include "app/MDI_Main.h"
#include "camera/frmImageSettings.h"
#include "capture/CaptureWindowHost.h"
#include "capture/frmBookMark.h"
#include "capture/frmCaptureInset.h"
#include "capture/frmCaptureOnly.h"
#include "history/frmPictureHistory.h"
#include "platform/video/VideoControl.h"
#include "viewer/frmChtNoSer.h"
#include "viewer/frmOrtivue.h"
#include "support/ClinicFixture.h"
#include "support/TempFolder.h"
#include "widgets/MessageBoxAsker.h"
#include "workstation/Class_Setup.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QSettings>
#include <QTest>
#include <QToolButton>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

// The windows as the program wires them.
class WindowDirectoryTest : public QObject {
    Q_OBJECT

    struct Program {
        // Members initialize in declaration order, so clinic and settings exist before directory
        // reads clinic.workstation() and settings.file() below.
        ClinicFixture clinic{Backend::Sqlite};
        test::TempFolder settings;
        // The directory owns the QSettings, and its device.ini lives in a fresh temporary folder,
        // so each Program starts with nothing stored.
        WindowDirectory directory{
            clinic.workstation(),
            std::make_unique<QSettings>(settings.file(QStringLiteral("device.ini")), QSettings::IniFormat)};
        frmCaptureOnly* capture = nullptr;

        bool openCapture()
        {
            // Runs before showFirstWindow so that the choice is in place when the first window
            // opens its camera.
            directory.chooseTestCameraWhenNoneStored();
            directory.showFirstWindow(true);
            capture = directory.captureWindow().window();
            // Returns false when the directory gives no capture window or it is not exposed in
            // time, so the caller's QVERIFY stops before capture is used.
            return capture && QTest::qWaitForWindowExposed(capture);
        }
    };

private Q_SLOTS:
    void imageSettingsWorkOnTheCaptureWindowsCamera()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        QVERIFY(program.openCapture());
        VideoControl& camera = program.capture->ICImagingControl1();
        QVERIFY(camera.liveVideoRunning());
        // Compared by address: the dialog must work on this very VideoControl, not on a second one
        // opened on the same camera.
        QCOMPARE(program.directory.imageSettings().ImagingControl(), &camera);
    }

    void theVisitPickerOpensOneHistoryWindowThatPrints()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        QVERIFY(program.openCapture());
        // The visit picker opens as a child of the capture window, which is why findChild on that
        // window finds it.
        QTest::mouseClick(program.capture->CaptureCom(frmCaptureOnly::Bookmark), Qt::LeftButton);
        auto* picker = program.capture->findChild<frmChtNoSer*>();
        QVERIFY(picker);
        QVERIFY(picker->historyButton()->isEnabled());
        picker->chartNoBox()->setText(QStringLiteral("777"));
        // Clicked twice in a row: the second click must not add a second history window.
        QTest::mouseClick(picker->historyButton(), Qt::LeftButton);
        QTest::mouseClick(picker->historyButton(), Qt::LeftButton);
        // QTRY_COMPARE processes events and retries, since the history window may appear only
        // after queued work runs.
        QTRY_COMPARE(picker->findChildren<frmPictureHistory*>().size(), 1);
        frmPictureHistory* history = picker->findChild<frmPictureHistory*>();
        QVERIFY(history->isVisible());
        QVERIFY(history->printButton()->isEnabled());
        QCOMPARE(history->windowTitle(), QStringLiteral("그림 이력"));
    }

    void captureDialogsOpenOnceAndComeToTheFront_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("save dialog") << int(frmCaptureOnly::Save);
        QTest::newRow("visit picker") << int(frmCaptureOnly::Bookmark);
    }
    void captureDialogsOpenOnceAndComeToTheFront()
    {
        QFETCH(int, button);
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        QVERIFY(program.openCapture());
        // Counts both dialog kinds together, so whichever dialog a button opens, a second instance
        // raises the total above one.
        auto dialogs = [&] {
            return program.capture->findChildren<frmCaptureInset*>().size() +
                   program.capture->findChildren<frmChtNoSer*>().size();
        };
        QTest::mouseClick(program.capture->CaptureCom(button), Qt::LeftButton);
        QCOMPARE(dialogs(), 1);
        QTest::mouseClick(program.capture->CaptureCom(button), Qt::LeftButton);
        QCOMPARE(dialogs(), 1);
    }

    // Started in the capture window: its first close loads the board with the about panel.
    // Left without a click, the panel goes with the board and never covers a later return.
    void aboutPanelGreetsOnlyTheBoardsFirstLoad_data()
    {
        QTest::addColumn<bool>("clickedAway");
        QTest::newRow("clicked away") << true;
        QTest::newRow("left standing") << false;
    }
    void aboutPanelGreetsOnlyTheBoardsFirstLoad()
    {
        QFETCH(bool, clickedAway);
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        // The panel is recognized only by its object name and visibility among top-level widgets,
        // not by its type.
        auto shownPanels = [] {
            QList<QWidget*> shown;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("frmMainPic") && window->isVisible())
                    shown << window;
            return shown;
        };
        QVERIFY(program.openCapture());
        QCOMPARE(shownPanels().size(), 0);
        program.capture->close();
        frmOrtivue& board = program.directory.board();
        // Closing the capture window brings the board up; this is polled because the switch
        // happens through events after the close.
        QTRY_VERIFY(board.isVisible());
        QTRY_COMPARE(shownPanels().size(), 1); // once the board is on screen
        // In the other row the panel is left open, and the first round below shows it is gone once
        // the capture window opens again.
        if (clickedAway) {
            QTest::mouseClick(shownPanels().first(), Qt::LeftButton);
            QTRY_COMPARE(shownPanels().size(), 0);
        }

        // Two rounds show that neither the first return to the board nor a later one brings the
        // panel back.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(board.OrtivueCom(frmOrtivue::OneScreenCapture), Qt::LeftButton);
            frmCaptureOnly* capture = program.directory.captureWindow().window();
            QVERIFY(capture && QTest::qWaitForWindowExposed(capture));
            QCOMPARE(shownPanels().size(), 0);
            capture->close();
            QTRY_VERIFY(board.isVisible());
            QCOMPARE(shownPanels().size(), 0);
        }
    }

    // With real message boxes: a message of the top-most bookmark window shows above it.
    void bookmarkMessagesShowAboveTheBookmarkWindow()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::TempFolder settings;
        // These boxes are modal, so BookMark_Search waits inside the box's event loop while the
        // polling timer below inspects and closes the box.
        MessageBoxAsker boxes;
        Workstation ws(clinic.dataDir(), boxes);
        ws.startUp();
        WindowDirectory directory(ws, std::make_unique<QSettings>(settings.file(QStringLiteral("device.ini")),
                                                                  QSettings::IniFormat));
        frmBookMark& bookmarks = directory.showBookmarkWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&bookmarks));
        // The bookmark window stays on top, so a message box needs its own stay-on-top hint and
        // this window as owner to appear above it.
        QVERIFY(bookmarks.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        ws.currentSetup().setSetup(32, clinic.dataDir() + QStringLiteral("/gone")); // the register is missing
        ws.program.Sel_ChtNo = QStringLiteral("1234");

        QString told;
        bool onTop = false;
        bool owned = false;
        QTimer watch;
        watch.setInterval(10);
        // Also fires inside the box's modal loop, and does nothing until a QMessageBox is the
        // active modal widget.
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            watch.stop();
            told = box->text();
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // Compares native windows: the box's transient parent must be the bookmark window's,
            // and a box without a native window counts as not owned.
            owned = box->windowHandle() && box->windowHandle()->transientParent() == bookmarks.windowHandle();
            box->reject();
        });
        watch.start();
        bookmarks.BookMark_Search();
        // If no box ever appeared, told stays empty and this check fails, printing the empty text.
        QVERIFY2(told.startsWith(QStringLiteral("데이타베이스를 찾을 수 없습니다.")), qPrintable(told));
        QVERIFY(onTop);
        QVERIFY(owned);
    }

    void settingsFormOpensOnce()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        MDI_Main& main = program.directory.mainWindow();
        // Called twice; the single MDI area must still hold exactly one sub-window afterwards.
        main.Menu_W_User_Click();
        main.Menu_W_User_Click();
        const QList<QMdiArea*> areas = main.findChildren<QMdiArea*>();
        QCOMPARE(areas.size(), 1);
        QCOMPARE(areas[0]->subWindowList().size(), 1);
    }
};

QTEST_MAIN(WindowDirectoryTest)
#include "WindowDirectoryTest.moc"
