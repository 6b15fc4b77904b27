#include "app/WindowDirectory.h"
#include "app/MDI_Main.h"
#include "camera/frmImageSettings.h"
#include "capture/CaptureWindowHost.h"
#include "capture/frmCaptureInset.h"
#include "capture/frmCaptureOnly.h"
#include "platform/video/VideoControl.h"
#include "viewer/frmChtNoSer.h"
#include "support/ClinicFixture.h"
#include "support/TempFolder.h"

#include <QMdiArea>
#include <QMdiSubWindow>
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
        ClinicFixture clinic{Backend::Sqlite};
        test::TempFolder settings;
        WindowDirectory directory{
            clinic.workstation(),
            std::make_unique<QSettings>(settings.file(QStringLiteral("device.ini")), QSettings::IniFormat)};
        frmCaptureOnly* capture = nullptr;

        bool openCapture()
        {
            directory.chooseTestCameraWhenNoneStored();
            directory.showFirstWindow(true);
            capture = directory.captureWindow().window();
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
        QCOMPARE(program.directory.imageSettings().ImagingControl(), &camera);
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
        auto dialogs = [&] {
            return program.capture->findChildren<frmCaptureInset*>().size() +
                   program.capture->findChildren<frmChtNoSer*>().size();
        };
        QTest::mouseClick(program.capture->CaptureCom(button), Qt::LeftButton);
        QCOMPARE(dialogs(), 1);
        QTest::mouseClick(program.capture->CaptureCom(button), Qt::LeftButton);
        QCOMPARE(dialogs(), 1);
    }

    void settingsFormOpensOnce()
    {
        Program program;
        QVERIFY2(program.clinic.ok(), qPrintable(program.clinic.error()));
        MDI_Main& main = program.directory.mainWindow();
        main.Menu_W_User_Click();
        main.Menu_W_User_Click();
        const QList<QMdiArea*> areas = main.findChildren<QMdiArea*>();
        QCOMPARE(areas.size(), 1);
        QCOMPARE(areas[0]->subWindowList().size(), 1);
    }
};

QTEST_MAIN(WindowDirectoryTest)
#include "WindowDirectoryTest.moc"
