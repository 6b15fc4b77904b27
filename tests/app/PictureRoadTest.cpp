/*
 * Drives the real capture windows in-process against a clinic made by ClinicFixture, once per
 * database backend. Two pictures are taken from the test camera with the space key, filed with the
 * save dialog, then called back through the visit picker. The workstation's capture state (Pic_In,
 * Pic_No, Pic_Nm, Cur_ChtNo, Cur_Name, Cur_Ymd) is shared by all three windows and checked after
 * each step.
 */
#include "camera/LiveVideoView.h"
#include "camera/Module_W_IC.h"
#include "capture/frmCaptureInset.h"
#include "capture/frmCaptureOnly.h"
#include "platform/picture/PictureFile.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "platform/video/TestCamera.h"
#include "platform/video/VideoControl.h"
#include "viewer/frmChtNoSer.h"
#include "support/ClinicFixture.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

// The whole road of a picture through the real windows: taken from the test camera into
// the capture window, filed for a patient with the save dialog, called back with the visit
// picker into the capture window.
class PictureRoadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takeFileAndCallBack_data() { test::addBackendRows(); }
    void takeFileAndCallBack()
    {
        QFETCH(Backend, backend);
        // A backend that cannot be reached skips the row, unless PostgreSQL is required for the
        // run, when it fails instead.
        if (const QString why = test::backendUnavailable(backend); !why.isEmpty()) {
            if (test::postgresRequired())
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // The save dialog needs today's waiting list, so it is made for the current year first.
        clinic.createWaitingList(clinic.listStem(), QDate::currentDate().year());

        test::TempFolder settingsFolder;
        QSettings deviceSettings(settingsFolder.file(QStringLiteral("device.ini")), QSettings::IniFormat);
        StandardDeviceRegistry devices(StandardDeviceRegistry::V4l2::Exclude);
        {
            // The control only lives long enough to save device settings naming the test camera
            // into the temporary ini file, which the capture window is then given.
            VideoControl control(devices);
            QVERIFY(control.setDeviceName(TestCameraHardware::deviceName()));
            Module_W_IC(clinic.dataDir(), deviceSettings, clinic.asker()).SaveDeviceSettings(control);
        }

        frmCaptureOnly window(ws, devices, deviceSettings, {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Keys are only sent once the first frame has been shown.
        QTRY_VERIFY(window.videoView()->framesShown() > 0);

        // Two pictures with the capture key.
        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_Space);
        // Each press fills the next slot, counted from 1: slots 1 and 2 hold pictures and slot 3
        // stays empty.
        QTRY_COMPARE(ws.capture.Pic_In[2], kTrue);
        QCOMPARE(ws.capture.Pic_In[3], kFalse);
        const Picture taken = window.slotPicture(1);
        QVERIFY(taken.holdsPicture());

        // Filed for a patient typed into the save dialog, on today's date.
        ws.capture.Cur_Ymd = today;
        {
            frmCaptureInset dialog(ws, window);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // The chart number and name carry a quote and a percent sign, so filing and later
            // lookups must take them as plain characters.
            dialog.MaskEdBox1->setText(QStringLiteral("R'1%"));
            dialog.Text1->setText(QStringLiteral("길동'%"));
            QTest::mouseClick(dialog.SSCommand2, Qt::LeftButton);
        }
        // Any question recorded means the filing stopped; the first one's text is shown.
        QVERIFY2(clinic.asker().questions().isEmpty(),
                 qPrintable(clinic.asker().questions().value(0).text));
        for (int number : {1, 2}) {
            Picture filed;
            // Filed pictures are named chart number, dot, yyyyMMdd and slot number, e.g.
            // R'1%.<today>1 and R'1%.<today>2.
            const QString file = QDir(clinic.pictureFolder()).filePath(QStringLiteral("R'1%.") + today +
                                                                      QString::number(number));
            QVERIFY2(loadPictureFile(file, filed) == 0,
                     qPrintable(QDir(clinic.pictureFolder()).entryList(QDir::Files).join(", ")));
            QCOMPARE(filed.width(), taken.width());
        }
        QCOMPARE(ws.capture.Cur_ChtNo, QStringLiteral("R'1%"));

        // Called back into a cleared capture window through the visit picker.
        window.Form_Clear2();
        // The slots are emptied, so whatever is in them afterwards came from the picker.
        QCOMPARE(ws.capture.Pic_In[1], kFalse);
        ws.program.Call_Mode = 9;
        frmChtNoSer picker(ws, window);
        picker.show();
        picker.chartNoBox()->setText(QStringLiteral("R'1%"));
        picker.listDates();
        // The visit is at row 1, and its first ten characters are today's ISO date.
        QCOMPARE(picker.dateGrid()->item(1, 0)->text().left(10), QDate::currentDate().toString(Qt::ISODate));
        picker.dateGrid()->setCurrentCell(1, 0);
        QCOMPARE(picker.pictureList()->count(), 2);
        // handOver copies the visit into the capture state: chart, name and date, and each picture
        // into the slot of its number.
        picker.handOver();

        QCOMPARE(ws.capture.Cur_ChtNo, QStringLiteral("R'1%"));
        QCOMPARE(ws.capture.Cur_Name, QStringLiteral("길동'%"));
        QCOMPARE(ws.capture.Cur_Ymd, today);
        for (int slot : {1, 2}) {
            QCOMPARE(ws.capture.Pic_In[slot], kTrue);
            QCOMPARE(int(ws.capture.Pic_No[slot]), slot);
            QCOMPARE(ws.capture.Pic_Nm[slot], today + QString::number(slot));
            QVERIFY(window.slotPicture(slot).holdsPicture());
        }
        QVERIFY(!window.slotPicture(3).holdsPicture());
    }
};

QTEST_MAIN(PictureRoadTest)
#include "PictureRoadTest.moc"
