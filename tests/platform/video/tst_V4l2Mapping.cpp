/*
 * Checks the pure functions that translate between V4L2 terms and the program's own, table by
 * table. These cover format names made of a fourcc and a size, frame intervals as rates, and which
 * controls stand behind each VideoProperty. They also cover the exposure menu choice, exposure
 * tick units, numbering of repeated card names, and which capability bits make a node a capture
 * device. Each _data slot adds columns and rows that the slot of the same name then reads with
 * QFETCH, so every column's name and type must match its QFETCH.
 */
#include "platform/video/ExposureUnits.h"
#include "platform/video/V4l2Mapping.h"

#include <QtTest>
#include <linux/videodev2.h>

using namespace ortivue;

class V4l2MappingTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a fourcc and a size together with the text they must print as. That same text
    // must parse back to the same triple, so naming and parsing are checked as a round trip.
    void formatNamesBothWays_data()
    {
        QTest::addColumn<quint32>("fourcc");
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QTest::addColumn<QString>("name");
        QTest::newRow("YUYV") << quint32(V4L2_PIX_FMT_YUYV) << 1280u << 720u << "YUYV 1280x720";
        QTest::newRow("MJPEG") << quint32(V4L2_PIX_FMT_MJPEG) << 640u << 480u << "MJPG 640x480";
        // A fourcc whose last byte is a space prints without it, and "Y16 320x240" must still
        // parse back to the code that ends in a space.
        QTest::newRow("three-character code") << quint32(v4l2_fourcc('Y', '1', '6', ' ')) << 320u << 240u
                                              << "Y16 320x240";
    }
    void formatNamesBothWays()
    {
        QFETCH(quint32, fourcc);
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        QFETCH(QString, name);
        QCOMPARE(v4l2FormatName(fourcc, width, height), name);
        const auto parsed = parseV4l2FormatName(name);
        QVERIFY(parsed);
        // The extra parentheses keep the commas of the brace initializer from splitting the
        // QCOMPARE macro's arguments.
        QCOMPARE(*parsed, (V4l2FormatChoice{fourcc, width, height}));
    }

    // Names the parser must refuse: an empty name, a missing size, a zero width, a code longer
    // than four characters, and any text after the size.
    void malformedFormatNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("no size") << "YUYV";
        QTest::newRow("zero width") << "YUYV 0x480";
        QTest::newRow("five-character code") << "YUYVX 640x480";
        QTest::newRow("trailing text") << "YUYV 640x480 extra";
    }
    void malformedFormatNamesAreRefused()
    {
        QFETCH(QString, name);
        QVERIFY(!parseV4l2FormatName(name));
    }

    // An interval is seconds per frame, so the rate is the denominator over the numerator: 1/30
    // gives 30, 2/15 gives 7.5 and 1001/30000 gives about 29.97.
    void intervalsAsRates_data()
    {
        QTest::addColumn<quint32>("numerator");
        QTest::addColumn<quint32>("denominator");
        QTest::addColumn<float>("rate");
        QTest::newRow("30") << 1u << 30u << 30.0f;
        QTest::newRow("7.5") << 2u << 15u << 7.5f;
        // The expected value is computed in double and narrowed to float, so QCOMPARE compares two
        // floats.
        QTest::newRow("NTSC") << 1001u << 30000u << float(30000.0 / 1001.0);
        // A zero numerator must yield a rate of 0.
        QTest::newRow("no numerator") << 0u << 30u << 0.0f;
    }
    void intervalsAsRates()
    {
        QFETCH(quint32, numerator);
        QFETCH(quint32, denominator);
        QFETCH(float, rate);
        QCOMPARE(v4l2IntervalToRate(numerator, denominator), rate);
    }

    // Each row pairs a property with its value control and its automatic control, which is 0 when
    // there is none. It also gives how the automatic mode is switched: as a plain on/off control,
    // or through the exposure menu.
    void propertiesMapOntoControls_data()
    {
        QTest::addColumn<VideoProperty>("property");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<quint32>("automatic");
        QTest::addColumn<V4l2AutoKind>("kind");
        QTest::newRow("brightness") << VideoProperty::Brightness << quint32(V4L2_CID_BRIGHTNESS) << 0u
                                    << V4l2AutoKind::None;
        QTest::newRow("exposure") << VideoProperty::Exposure << quint32(V4L2_CID_EXPOSURE_ABSOLUTE)
                                  << quint32(V4L2_CID_EXPOSURE_AUTO) << V4l2AutoKind::ExposureMenu;
        QTest::newRow("focus") << VideoProperty::Focus << quint32(V4L2_CID_FOCUS_ABSOLUTE)
                               << quint32(V4L2_CID_FOCUS_AUTO) << V4l2AutoKind::Boolean;
        QTest::newRow("gain") << VideoProperty::Gain << quint32(V4L2_CID_GAIN) << quint32(V4L2_CID_AUTOGAIN)
                              << V4l2AutoKind::Boolean;
        QTest::newRow("hue") << VideoProperty::Hue << quint32(V4L2_CID_HUE) << quint32(V4L2_CID_HUE_AUTO)
                             << V4l2AutoKind::Boolean;
        QTest::newRow("pan") << VideoProperty::Pan << quint32(V4L2_CID_PAN_ABSOLUTE) << 0u << V4l2AutoKind::None;
        // Roll has no V4L2 control at all, so both ids are 0 and the kind is None.
        QTest::newRow("roll has no control") << VideoProperty::Roll << 0u << 0u << V4l2AutoKind::None;
        QTest::newRow("white balance") << VideoProperty::WhiteBalance << quint32(V4L2_CID_WHITE_BALANCE_TEMPERATURE)
                                       << quint32(V4L2_CID_AUTO_WHITE_BALANCE) << V4l2AutoKind::Boolean;
    }
    void propertiesMapOntoControls()
    {
        QFETCH(VideoProperty, property);
        QFETCH(quint32, value);
        QFETCH(quint32, automatic);
        QFETCH(V4l2AutoKind, kind);
        const auto mapping = v4l2ControlFor(property);
        QCOMPARE(mapping.valueControl, value);
        QCOMPARE(mapping.autoControl, automatic);
        QCOMPARE(mapping.autoKind, kind);
    }

    // A nonzero value control is required exactly when the property is not Roll. A property added
    // to kStandardProperties without a mapping therefore fails here.
    void everyStandardPropertyButRollHasAControl()
    {
        for (const VideoProperty p : kStandardProperties)
            QCOMPARE(v4l2ControlFor(p).valueControl != 0, p != VideoProperty::Roll);
    }

    // The automatic menu value depends on what the camera offers. With full auto offered,
    // V4L2_EXPOSURE_AUTO is chosen. With only manual and one priority mode, that priority mode is
    // chosen, and manual always gives V4L2_EXPOSURE_MANUAL.
    void exposureMenu_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QList<int>>("offered");
        QTest::addColumn<int>("value");
        const QList<int> webcam{V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_APERTURE_PRIORITY};
        const QList<int> full{V4L2_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_SHUTTER_PRIORITY,
                              V4L2_EXPOSURE_APERTURE_PRIORITY};
        QTest::newRow("manual") << false << webcam << int(V4L2_EXPOSURE_MANUAL);
        QTest::newRow("webcam automatic") << true << webcam << int(V4L2_EXPOSURE_APERTURE_PRIORITY);
        QTest::newRow("full automatic") << true << full << int(V4L2_EXPOSURE_AUTO);
        QTest::newRow("shutter only") << true << QList<int>{V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_SHUTTER_PRIORITY}
                                      << int(V4L2_EXPOSURE_SHUTTER_PRIORITY);
    }
    void exposureMenu()
    {
        QFETCH(bool, automatic);
        QFETCH(QList<int>, offered);
        QFETCH(int, value);
        QCOMPARE(v4l2ExposureMenuValue(automatic, offered), value);
        // The reverse check requires each automatic value, including aperture and shutter
        // priority, to read back as automatic, and manual to read back as not automatic.
        QCOMPARE(v4l2ExposureMenuIsAutomatic(value), automatic);
    }

    // One second is 10000 ticks, so a tick is 100 microseconds, and the log2 column is seconds as
    // a power of two. 2^-5 s is 31.25 ms, or 312.5 ticks, which is expected as 313. 2^-13 s is
    // about 0.12 ms, which must come out as 1 tick.
    void exposureUnits_data()
    {
        QTest::addColumn<int>("log2Seconds");
        QTest::addColumn<int>("ticks");
        QTest::newRow("1/32 s") << -5 << 313;
        QTest::newRow("1 s") << 0 << 10000;
        QTest::newRow("4 s") << 2 << 40000;
        QTest::newRow("1/8192 s") << -13 << 1;
    }
    void exposureUnits()
    {
        QFETCH(int, log2Seconds);
        QFETCH(int, ticks);
        QCOMPARE(exposureTicksFromLog2Seconds(log2Seconds), ticks);
        // Converting back from ticks must recover the exact power of two, so rounding in either
        // direction may not shift the result by a step.
        QCOMPARE(exposureLog2SecondsFromTicks(ticks), log2Seconds);
    }

    // Each name is chosen against the names already taken. A second "USB Camera" becomes "USB
    // Camera #2" and a third becomes "#3", while "Other" is untouched. A card name of only spaces
    // falls back to "Video device".
    void sameCardTwiceGetsNumbered()
    {
        QStringList names;
        for (const char* card : {"USB Camera", "USB Camera", "Other", "USB Camera", "  "})
            names << v4l2UniqueDeviceName(QString::fromLatin1(card), names);
        QCOMPARE(names, (QStringList{"USB Camera", "USB Camera #2", "Other", "USB Camera #3", "Video device"}));
    }

    // A node counts only when it can stream video capture. When V4L2_CAP_DEVICE_CAPS is set, the
    // node's own device caps decide, so a camera's metadata node is refused even though the
    // driver-wide caps include video capture. Without that bit, the driver-wide caps decide, and
    // capture through read/write alone is refused.
    void onlyStreamingCaptureNodesCount_data()
    {
        QTest::addColumn<quint32>("caps");
        QTest::addColumn<quint32>("deviceCaps");
        QTest::addColumn<bool>("captures");
        const quint32 capture = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        QTest::newRow("camera node") << (capture | V4L2_CAP_DEVICE_CAPS) << capture << true;
        QTest::newRow("metadata node of the same camera")
            << (capture | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS)
            << quint32(V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING) << false;
        QTest::newRow("old driver without device caps") << capture << 0u << true;
        QTest::newRow("read-only capture") << quint32(V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE) << 0u << false;
    }
    void onlyStreamingCaptureNodesCount()
    {
        QFETCH(quint32, caps);
        QFETCH(quint32, deviceCaps);
        QFETCH(bool, captures);
        QCOMPARE(v4l2CanCapture(caps, deviceCaps), captures);
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(V4l2MappingTest)
#include "tst_V4l2Mapping.moc"
