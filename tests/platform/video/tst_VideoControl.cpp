/*
 * Drives VideoControl against the built-in test camera of StandardDeviceRegistry, with real V4L2
 * devices left out, and checks both what it reports and what reaches the frames. init builds a
 * fresh registry and control before every test and opens the test camera; cleanup destroys the
 * control before the registry it was built on. Frames arrive through the frameReady signal while
 * live video runs, so tests wait on a QSignalSpy before snapping. A setting that changes rendering
 * is checked after liveStop and a new run. Two helpers measure a channel's mean and whether a
 * picture is grey.
 */
#include "platform/video/StandardDeviceRegistry.h"
#include "platform/video/TestPatternRenderer.h"
#include "platform/video/VideoControl.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ortivue;

namespace {
// Read once from TestCameraHardware, so every test opens and expects the same device name the
// registry lists.
const QString kCamera = TestCameraHardware::deviceName();

// Mean of one channel (0 red, 1 green, 2 blue) over the picture.
double meanOf(const QImage& image, int channel)
{
    // Converting first gives three bytes per pixel in red, green, blue order whatever format the
    // frame has, so channel picks the byte within each pixel.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* p = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            sum += p[3 * x + channel];
    }
    // Dividing the sum by the pixel count keeps the result within 0..255.
    return sum / (double(rgb.width()) * rgb.height());
}

// True only when every pixel has equal red, green and blue, which is what zero saturation must
// produce.
bool allGrey(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* p = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            if (p[3 * x] != p[3 * x + 1] || p[3 * x + 1] != p[3 * x + 2])
                return false;
    }
    return true;
}
} // namespace

class VideoControlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<StandardDeviceRegistry> registry_;
    // Declared after registry_, so the control is destroyed first; cleanup resets the two in that
    // same order explicitly.
    std::unique_ptr<VideoControl> control_;

    // Starts live video if it is not running, then waits up to 3 s for a frameReady, so the
    // snapped picture is a delivered frame. On timeout it returns an empty Picture, which the
    // caller's checks then fail on.
    Picture liveSnap()
    {
        if (!control_->liveVideoRunning())
            control_->liveStart();
        QSignalSpy frames(control_.get(), &VideoControl::frameReady);
        if (!frames.wait(3000))
            return {};
        return control_->snapImage();
    }

private slots:
    void init()
    {
        // V4l2::Exclude keeps real cameras out, so the device list and the behaviour depend only
        // on the test camera.
        registry_ = std::make_unique<StandardDeviceRegistry>(StandardDeviceRegistry::V4l2::Exclude);
        control_ = std::make_unique<VideoControl>(*registry_);
        QVERIFY(control_->setDeviceName(kCamera));
    }
    void cleanup()
    {
        control_.reset();
        registry_.reset();
    }

    // A registry that includes V4L2 still lists the test camera at index 0. The control's device
    // collection counts positions from 1 and gives -1 for an unknown name.
    void testCameraIsAlwaysListedFirst()
    {
        StandardDeviceRegistry withV4l2;
        QCOMPARE(withV4l2.deviceNames().value(0), kCamera);
        QCOMPARE(control_->devices().position(kCamera), 1);
        QCOMPARE(control_->devices().position("No Such Camera"), -1);
    }

    // Both position and item count from 1. Among the four formats, "RGB24 1280x720" is at 4 and
    // item 3 is "RGB24 640x480".
    void collectionsOfTheDevice()
    {
        QCOMPARE(control_->videoFormats().count(), 4);
        QCOMPARE(control_->videoFormats().position("RGB24 1280x720"), 4);
        QCOMPARE(control_->videoFormats().item(3), QString("RGB24 640x480"));
        QCOMPARE(control_->videoNorms().names(), (QStringList{"NTSC_M", "PAL_B"}));
        QCOMPARE(control_->inputChannels().count(), 2);
        QCOMPARE(control_->frameRates(), (QList<float>{30.0f, 15.0f, 7.5f}));
        QVERIFY(control_->setVideoNorm("PAL_B"));
        QVERIFY(control_->setInputChannel("S-Video"));
        QVERIFY(control_->setFrameRate(7.5f));
        QCOMPARE(control_->frameRate(), 7.5f);
        // An unknown format is refused, and lastError names the size that was asked for.
        QVERIFY(!control_->setVideoFormat("RGB24 999x999"));
        QVERIFY(control_->lastError().contains("999x999"));
        QVERIFY(!control_->externalTransportAvailable());
    }

    // After a refused name the control holds no device. An empty name closes the device and
    // succeeds; afterwards property reads give 0 and writes fail.
    void unknownDeviceIsRefusedAndEmptyNameCloses()
    {
        QVERIFY(!control_->setDeviceName("No Such Camera"));
        QVERIFY(!control_->deviceValid());
        QVERIFY(!control_->lastError().isEmpty());
        QVERIFY(control_->setDeviceName(kCamera));
        QVERIFY(control_->setDeviceName(QString()));
        QVERIFY(!control_->deviceValid());
        QCOMPARE(control_->deviceName(), QString());
        QCOMPARE(control_->propertyValue(VideoProperty::Brightness), 0);
        QVERIFY(!control_->setPropertyValue(VideoProperty::Brightness, 1));
    }

    void snapNeedsLiveVideoAndTakesTheFormatsSize_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("640x480") << "RGB24 640x480" << QSize(640, 480);
        QTest::newRow("1280x720") << "RGB24 1280x720" << QSize(1280, 720);
        QTest::newRow("160x120") << "RGB24 160x120" << QSize(160, 120);
    }
    void snapNeedsLiveVideoAndTakesTheFormatsSize()
    {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        // Before liveStart there is nothing to snap, and after liveStop there is nothing again, so
        // a snap made after stopping returns no leftover frame.
        QVERIFY(!control_->snapImage().holdsPicture());
        QVERIFY(control_->setVideoFormat(format));
        QCOMPARE(QSize(control_->videoWidth(), control_->videoHeight()), size);
        // 24 bits per pixel matches the RGB24 format that was chosen.
        const Picture picture = liveSnap();
        QCOMPARE(picture.image().size(), size);
        QCOMPARE(picture.bitsPerPixel(), 24);
        control_->liveStop();
        QVERIFY(!control_->liveVideoRunning());
        QVERIFY(!control_->snapImage().holdsPicture());
    }

    // Changing the format while live must not stop the stream. QTRY_COMPARE polls because frames
    // of the old size may still be snapped until a 320x240 frame arrives.
    void formatChangeWhileLiveKeepsItRunning()
    {
        QVERIFY(control_->liveStart());
        QVERIFY(control_->setVideoFormat("RGB24 320x240"));
        QVERIFY(control_->liveVideoRunning());
        QTRY_COMPARE(control_->snapImage().image().size(), QSize(320, 240));
    }

    // A picture in hand never changes while the camera goes on producing frames.
    void snappedPictureStaysWhole()
    {
        const Picture first = liveSnap();
        QVERIFY(first.holdsPicture());
        // copy() takes a deep copy, so the later comparison is against pixels that cannot be
        // shared with the Picture.
        const QImage copy = first.image().copy();
        QSignalSpy frames(control_.get(), &VideoControl::frameReady);
        // Two more frames are awaited, so the camera has rendered past the snapped frame before
        // the comparisons.
        QVERIFY(frames.wait(3000));
        QVERIFY(frames.wait(3000));
        QCOMPARE(first.image(), copy);
        QVERIFY(control_->snapImage().image() != copy); // the pattern moves
    }

    // meanChange holds the expected sign; the test requires the green mean to move by more than 5
    // levels in that direction.
    void settingsShowInTheFrames_data()
    {
        QTest::addColumn<VideoProperty>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("meanChange"); // sign of the change of mean green
        QTest::newRow("brightness up") << VideoProperty::Brightness << 64 << 1;
        QTest::newRow("brightness down") << VideoProperty::Brightness << -64 << -1;
        QTest::newRow("gain up") << VideoProperty::Gain << 200 << 1;
        QTest::newRow("gamma up") << VideoProperty::Gamma << 300 << 1;
    }
    void settingsShowInTheFrames()
    {
        QFETCH(VideoProperty, property);
        QFETCH(int, value);
        QFETCH(int, meanChange);
        const double before = meanOf(liveSnap().image(), 1);
        QVERIFY(control_->setPropertyValue(property, value));
        // Stopping makes liveSnap start a new run, and that run applies the setting just made.
        control_->liveStop(); // the next run starts with the new setting
        const double after = meanOf(liveSnap().image(), 1);
        // Multiplying by the sign turns both the up rows and the down rows into a single check. On
        // failure, the message prints both means.
        QVERIFY2((after - before) * meanChange > 5, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }

    // Zero saturation turns the frame grey, flipping reverses the ramp along the bottom, and zero
    // contrast makes both ends of the ramp the same grey.
    void contrastZeroAndSaturationZeroAndFlip()
    {
        QVERIFY(!allGrey(liveSnap().image()));
        QVERIFY(control_->setPropertyValue(VideoProperty::Saturation, 0));
        control_->liveStop();
        QVERIFY(allGrey(liveSnap().image()));

        // The grey ramp along the bottom runs dark to light, and light to dark when flipped.
        const auto rampSlope = [](const QImage& image) {
            // Samples one pixel in from each side on the second-to-last row, where the ramp runs.
            // A difference above 100 means it rises from left to right, and one below -100 means
            // it falls.
            const int y = image.height() - 2;
            return qGray(image.pixel(image.width() - 2, y)) - qGray(image.pixel(1, y));
        };
        // Live video is still running from the saturation check, so snapImage gives a frame of
        // that run without calling liveSnap.
        QVERIFY(rampSlope(control_->snapImage().image()) > 100);
        QVERIFY(control_->setFlip(true));
        control_->liveStop();
        QVERIFY(rampSlope(liveSnap().image()) < -100);

        QVERIFY(control_->setPropertyValue(VideoProperty::Contrast, 0));
        control_->liveStop();
        const QImage flat = liveSnap().image();
        QCOMPARE(qGray(flat.pixel(1, flat.height() - 2)), qGray(flat.pixel(flat.width() - 2, flat.height() - 2)));
    }

    // With automatic mode on, the 64 set just before must be ignored. The green mean of a 160x120
    // frame has to stay within 8 levels of a pattern rendered with default PatternAdjustments.
    void automaticModeUsesTheDefault()
    {
        QVERIFY(control_->setPropertyValue(VideoProperty::Brightness, 64));
        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, true));
        QVERIFY(control_->propertyAuto(VideoProperty::Brightness));
        PatternAdjustments neutral;
        const double reference = meanOf(renderTestPattern({160, 120}, 0, QTime(1, 2, 3), 0, neutral), 1);
        QVERIFY(control_->setVideoFormat("RGB24 160x120"));
        QVERIFY(qAbs(meanOf(liveSnap().image(), 1) - reference) < 8);
    }

    // The contrast range is 0..100. One past the maximum is refused with "Value out of range", and
    // the 70 set earlier stays. A white balance component of 256 is refused as well.
    void refusedValueKeepsTheOldOne()
    {
        const PropertyRange range = control_->propertyRange(VideoProperty::Contrast);
        QCOMPARE(range, (PropertyRange{0, 100}));
        QVERIFY(control_->setPropertyValue(VideoProperty::Contrast, 70));
        QVERIFY(!control_->setPropertyValue(VideoProperty::Contrast, range.maximum + 1));
        QCOMPARE(control_->lastError(), QString("Value out of range"));
        QCOMPARE(control_->propertyValue(VideoProperty::Contrast), 70);
        QVERIFY(!control_->setWhiteBalanceValue(WhiteBalanceComponent::Red, 256));
    }

    // Like a driver, the camera keeps its settings while closed; physical units change
    // the exposure scale only once it is opened again.
    void settingsOutlastReopeningAndUnitsTakeEffectThen()
    {
        QVERIFY(control_->setPropertyValue(VideoProperty::Hue, -33));
        QVERIFY(control_->setWhiteBalanceValue(WhiteBalanceComponent::Blue, 99));
        // Turning physical units on leaves the exposure range at 1..10000 while the device stays
        // open. After reopening, exposure is given in log2 seconds with range -13..0 and default
        // -5. This matches the tick conversion, where -13 is 1 tick and 0 is 10000 ticks, the ends
        // of the old range.
        QCOMPARE(control_->propertyRange(VideoProperty::Exposure), (PropertyRange{1, 10000}));
        QVERIFY(control_->setPhysicalUnits({true, true}));
        QCOMPARE(control_->propertyRange(VideoProperty::Exposure), (PropertyRange{1, 10000}));
        // An empty name closes the device. Hue, blue balance and the units setting must all
        // survive the reopen.
        QVERIFY(control_->setDeviceName(QString()));
        QVERIFY(control_->setDeviceName(kCamera));
        QCOMPARE(control_->propertyValue(VideoProperty::Hue), -33);
        QCOMPARE(control_->whiteBalanceValue(WhiteBalanceComponent::Blue), 99);
        QCOMPARE(control_->physicalUnits(), (PhysicalUnits{true, true}));
        QCOMPARE(control_->propertyRange(VideoProperty::Exposure), (PropertyRange{-13, 0}));
        QCOMPARE(control_->propertyDefault(VideoProperty::Exposure), -5);
        QVERIFY(control_->setPropertyValue(VideoProperty::Exposure, -3));
        QCOMPARE(control_->propertyValue(VideoProperty::Exposure), -3);
    }

    // Unplugging during live video must emit deviceLost with the name and a non-empty reason, and
    // the last liveStateChanged must carry false. The device must also leave the list and be
    // refused until it is plugged in again.
    void unpluggedWhileLiveIsReportedAndCanBeChosenAgain()
    {
        QVERIFY(liveSnap().holdsPicture());
        QSignalSpy lost(control_.get(), &VideoControl::deviceLost);
        QSignalSpy live(control_.get(), &VideoControl::liveStateChanged);
        registry_->testCamera().unplug();
        QVERIFY(lost.wait(3000));
        QCOMPARE(lost.first().at(0).toString(), kCamera);
        QVERIFY(!lost.first().at(1).toString().isEmpty());
        QVERIFY(!live.isEmpty());
        QCOMPARE(live.last().at(0).toBool(), false);
        QVERIFY(!control_->deviceValid());
        QVERIFY(!control_->liveVideoRunning());
        QCOMPARE(control_->devices().position(kCamera), -1);
        QVERIFY(!control_->setDeviceName(kCamera));

        registry_->testCamera().plugIn();
        QVERIFY(control_->setDeviceName(kCamera));
        QVERIFY(liveSnap().holdsPicture());
    }

    // The narrowed capabilities are set on the hardware and the device is opened again. After
    // that, Roll is unavailable and Zoom is available but without automatic mode. There are also
    // no frame rates, norms or input channels.
    void narrowedCameraOffersLess()
    {
        TestCameraHardware::Capabilities caps;
        caps.available[propertyIndex(VideoProperty::Roll)] = false;
        caps.autoAvailable[propertyIndex(VideoProperty::Zoom)] = false;
        caps.frameRates = false;
        caps.normsAndChannels = false;
        registry_->testCamera().setCapabilities(caps);
        QVERIFY(control_->setDeviceName(kCamera));
        QVERIFY(!control_->propertyAvailable(VideoProperty::Roll));
        QVERIFY(!control_->setPropertyValue(VideoProperty::Roll, 0));
        QVERIFY(control_->propertyAvailable(VideoProperty::Zoom));
        QVERIFY(!control_->propertyAutoAvailable(VideoProperty::Zoom));
        QVERIFY(!control_->setPropertyAuto(VideoProperty::Zoom, true));
        QVERIFY(control_->frameRates().isEmpty());
        QVERIFY(!control_->videoNormAvailable());
        QVERIFY(!control_->inputChannelAvailable());
    }
};

// As in the other test files, the .moc include is needed because the Q_OBJECT class lives in this
// .cpp file.
QTEST_MAIN(VideoControlTest)
#include "tst_VideoControl.moc"
