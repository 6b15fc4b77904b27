// A camera's own pixel size: kept by device and resolution from the capture window's menu,
// given to the frames it takes, and filed as their calibration.
#include "measure/DeviceCalibration.h"
#include "../capture/CaptureWindowStation.h"
#include "capture/PictureFiler.h"
#include "measure/MeasureRecords.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/video/TestCamera.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlots.h"

#include <QAction>
#include <QDir>
#include <QMenu>

using namespace ortivue;

namespace {

QAction* menuEntry(QWidget* window, const QString& text)
{
    for (QMenu* menu : window->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

} // namespace

class DeviceCalibrationTest : public QObject {
    Q_OBJECT
private slots:
    // Typed in the capture window for the live camera at its resolution; an impossible size is
    // refused in Korean and the kept one stays.
    void keptFromTheMenuAndRefusedWhenAbsurd_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("kept");
        QTest::addColumn<QString>("refusal");
        QTest::addRow("a sensor's pixel") << QStringLiteral("0.0185") << 0.0185 << QString();
        QTest::addRow("comma decimal") << QStringLiteral("0,05") << 0.05 << QString();
        QTest::addRow("zero") << QStringLiteral("0") << 0.02 << QStringLiteral("0보다 커야");
        QTest::addRow("negative") << QStringLiteral("-0.02") << 0.02 << QStringLiteral("0보다 커야");
        QTest::addRow("too small") << QStringLiteral("0.0005") << 0.02 << QStringLiteral("받아들일 수 없습니다");
        QTest::addRow("too large") << QStringLiteral("12") << 0.02 << QStringLiteral("받아들일 수 없습니다");
        QTest::addRow("not a number") << QStringLiteral("작게") << 0.02 << QStringLiteral("숫자");
        QTest::addRow("emptied") << QString() << 0.0 << QString();
    }
    void keptFromTheMenuAndRefusedWhenAbsurd()
    {
        QFETCH(QString, typed);
        QFETCH(double, kept);
        QFETCH(QString, refusal);
        test::Station station;
        frmCaptureOnly& window = station.open();
        QVERIFY(window.ICImagingControl1().liveVideoRunning());
        const QString device = TestCameraHardware::deviceName();
        const QSize resolution(640, 480);
        QString problem;
        QVERIFY(DeviceCalibration::setPixelMm(station.workstation, device, resolution, 0.02, problem));
        station.asker.clear();
        station.asker.queueInput(typed);
        QAction* entry = menuEntry(&window, QStringLiteral("장치 기본 보정"));
        QVERIFY(entry);
        entry->trigger();
        QCOMPARE(station.asker.inputRequests().size(), 1);
        QCOMPARE(station.asker.inputRequests()[0].initialText, QStringLiteral("0.02"));
        QCOMPARE(DeviceCalibration::pixelMm(station.workstation, device, resolution), kept);
        if (refusal.isEmpty()) {
            QVERIFY(station.asker.questions().isEmpty());
        } else {
            QCOMPARE(station.asker.questions().size(), 1);
            QVERIFY2(station.asker.questions()[0].text.contains(refusal),
                     qPrintable(station.asker.questions()[0].text));
        }
        // Another resolution of the same camera is another pixel.
        QCOMPARE(DeviceCalibration::pixelMm(station.workstation, device, QSize(320, 240)), 0.0);
    }

    // A frame the camera takes carries its pixel size into the slot.
    void framesTakenCarryTheCamerasPixel()
    {
        test::Station station;
        frmCaptureOnly& window = station.open();
        QTRY_VERIFY(window.videoView()->framesShown() > 0);
        QString problem;
        QVERIFY(DeviceCalibration::setPixelMm(station.workstation, TestCameraHardware::deviceName(), QSize(640, 480),
                                              0.025, problem));
        window.Capture_Play();
        QTRY_VERIFY(station.workstation.capture.Pic_In[1] != 0);
        QCOMPARE(window.Capture_Lead(1)->picture().size(), QSize(640, 480));
        QCOMPARE(station.workstation.capture.devicePixelMm[1], 0.025);
        // A picture dropped or loaded into a slot is no frame of the camera.
        station.workstation.capture.newPictureIn(1);
        QCOMPARE(station.workstation.capture.devicePixelMm[1], 0.0);
    }

    // Filing writes the camera's pixel as the picture's calibration, with its audit line; a
    // picture already calibrated by a marked reference keeps its own when filed again.
    void filedAsTheCalibrationUnlessThePictureHasItsOwn_data() { test::addBackendRows(); }
    void filedAsTheCalibrationUnlessThePictureHasItsOwn()
    {
        ORTIVUE_FRESH_CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        const QString source = QDir(clinic.dataDir()).filePath(QStringLiteral("frame.jpg"));
        QVERIFY(test::writeDetailedJpeg(source, QSize(320, 240)));
        captureSlots.loadSlotPictures({{1, source}, {2, source}});
        ws.capture.newPictureIn(1);
        ws.capture.newPictureIn(2);
        ws.capture.devicePixelMm[1] = 0.03;
        const QString chartNo = QStringLiteral("909");
        const QString ymd = QStringLiteral("20250601");
        const auto file = [&] {
            PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
            return filer.file({chartNo, QStringLiteral("환자"), ymd, {}, {}}).everySlotFiled();
        };
        QVERIFY(file());
        const auto spacingOf = [&](int number) {
            PictureMeasures measures;
            DbError error;
            auto connection = ws.db().open(clinic.registerLocation(), DbAccess::ReadOnly, DbTables::Register, error);
            if (connection)
                MeasureRecords::read(*connection, ymd + u'^' + chartNo + u'^' + QString::number(number), measures,
                                     error);
            return measures.spacing;
        };
        QCOMPARE(spacingOf(1).source, PixelSpacing::Source::Device);
        QCOMPARE(spacingOf(1).rowMm, 0.03);
        QVERIFY(!spacingOf(2).calibrated());
        const auto calibrateLines = [&] {
            return clinic.registerTable()
                .value(QStringLiteral("select count(*) from picture_audit where action = ?"), {AuditAction::Calibrate})
                .toInt();
        };
        QCOMPARE(calibrateLines(), 1);

        // The user marks a reference on the filed picture; filing the slot again keeps it.
        PictureMeasures own;
        own.spacing = {0.011, 0.011, PixelSpacing::Source::KnownLength};
        DbError error;
        QVERIFY(MeasureRecords::replaceNow(ws.db(), clinic.registerLocation(), HistoryIdentity::ofThisProcess(),
                                           chartNo, ymd + u'^' + chartNo + QStringLiteral("^1"), own, error));
        QCOMPARE(ws.capture.devicePixelMm[1], 0.03); // the slot still holds the camera's frame
        Picture edited = captureSlots.slotPicture(1);
        edited.mutableImage().fill(Qt::darkCyan);
        captureSlots.setSlotPicture(1, edited);
        QVERIFY(file());
        QCOMPARE(spacingOf(1).source, PixelSpacing::Source::KnownLength);
        QCOMPARE(spacingOf(1).rowMm, 0.011);
        QCOMPARE(calibrateLines(), 2);
    }
};

QTEST_MAIN(DeviceCalibrationTest)
#include "DeviceCalibrationTest.moc"
