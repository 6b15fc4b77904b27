/*
 * Exercises Module_W_IC's camera profiles and stored device settings against the test camera of a
 * StandardDeviceRegistry with V4L2 excluded. init builds a fresh temporary folder, an INI
 * QSettings, the registry, a VideoControl on it, a ScriptedAsker and the module, then opens the
 * test camera. cleanup removes each object before the ones it depends on. Tests pin the exact
 * bytes SavePropertyIni writes and check that LoadPropertyIni reads saved and hand-written
 * profiles back, reporting bad lines through the asker. Further tests cover defaults for a missing
 * profile, unit switches, frame rate choice, device settings kept in QSettings and the Adjust
 * Window Size flag.
 */
#include "camera/Module_W_IC.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QtTest>

using namespace ortivue;

namespace {
// The test camera's device name: stored device settings name it, and each profile file name starts
// with it, followed by the profile number in parentheses and .ini.
const QString kCamera = TestCameraHardware::deviceName();

// A missing file reads as "<missing>" rather than as empty, so an absent file can never match an
// expected empty content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// As with any QtTest macro, a failed check here returns from this helper only; the failure is
// still recorded for the running test.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// A camera with only the listed properties, none of them with an automatic mode.
template <typename Properties> TestCameraHardware::Capabilities manualOnly(const Properties& properties)
{
    // Every property starts unavailable and without an automatic mode; all other Capabilities
    // fields keep their defaults, so callers switch off white balance, flip or frame rates
    // themselves.
    TestCameraHardware::Capabilities caps;
    caps.available.fill(false);
    caps.autoAvailable.fill(false);
    // propertyIndex gives a property's slot in both arrays.
    for (const auto p : properties)
        caps.available[propertyIndex(p)] = true;
    return caps;
}
} // namespace

class CameraProfilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempFolder> folder_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<StandardDeviceRegistry> registry_;
    // Opened on registry_, so cleanup destroys it before the registry.
    std::unique_ptr<VideoControl> control_;
    std::unique_ptr<ScriptedAsker> asker_;
    // Holds references to settings_ and asker_, so it is created after them and destroyed first.
    std::unique_ptr<Module_W_IC> module_;

    QString profile(int number) const { return module_->profilePath(kCamera, number); }
    // Closes the device with an empty name and opens it again, so the control works with the
    // capabilities just set.
    void reopenWith(const TestCameraHardware::Capabilities& caps)
    {
        registry_->testCamera().setCapabilities(caps);
        QVERIFY(control_->setDeviceName(QString()));
        QVERIFY(control_->setDeviceName(kCamera));
    }
    // Texts of every question the ScriptedAsker received, in order; LoadPropertyIni reports bad
    // lines this way.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& q : asker_->questions())
            texts << q.text;
        return texts;
    }

private slots:
    // A new folder for each test keeps profiles and settings.ini from carrying over between tests.
    void init()
    {
        folder_ = std::make_unique<test::TempFolder>();
        settings_ = std::make_unique<QSettings>(folder_->file("settings.ini"), QSettings::IniFormat);
        registry_ = std::make_unique<StandardDeviceRegistry>(StandardDeviceRegistry::V4l2::Exclude);
        control_ = std::make_unique<VideoControl>(*registry_);
        asker_ = std::make_unique<ScriptedAsker>();
        module_ = std::make_unique<Module_W_IC>(folder_->path(), *settings_, *asker_);
        QVERIFY(control_->setDeviceName(kCamera));
    }
    void cleanup()
    {
        module_.reset();
        control_.reset();
        registry_.reset();
        settings_.reset();
        folder_.reset();
    }

    void savedFileByteForByte()
    {
        auto caps = manualOnly(
            std::array{VideoProperty::Brightness, VideoProperty::Contrast, VideoProperty::Saturation});
        // Contrast and Saturation get automatic modes, while Brightness stays manual-only.
        caps.autoAvailable[propertyIndex(VideoProperty::Contrast)] = true;
        caps.autoAvailable[propertyIndex(VideoProperty::Saturation)] = true;
        reopenWith(caps);
        QVERIFY(control_->setPropertyValue(VideoProperty::Brightness, -7));
        QVERIFY(control_->setPropertyValue(VideoProperty::Contrast, 80));
        // Contrast is automatic, so its line below carries the default 50 instead of the 80 set
        // just before.
        QVERIFY(control_->setPropertyAuto(VideoProperty::Contrast, true));
        // Saturation offers an automatic mode but is manual, and, like Contrast in a later test,
        // it writes no line at all.
        QVERIFY(control_->setPropertyAuto(VideoProperty::Saturation, false));
        QVERIFY(control_->setWhiteBalanceAuto(false));
        QVERIFY(control_->setWhiteBalanceValue(WhiteBalanceComponent::Red, 130));
        QVERIFY(control_->setWhiteBalanceValue(WhiteBalanceComponent::Blue, 120));
        QVERIFY(control_->setFlip(true));
        QVERIFY(control_->setFrameRate(7.5f));
        // Under a German default locale 7.5 would format as 7,5; the expected Framerate line shows
        // the file does not follow the default locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(module_->SavePropertyIni(*control_, 2));
        // Restored so the following tests run in the C locale.
        QLocale::setDefault(QLocale::c());
        // Positive values get a space on each side and -7 keeps its minus sign. Lines end in CR
        // LF, white balance auto off is written as 0 after both values, and the frame rate has no
        // trailing space.
        QCOMPARE(readFile(folder_->file("Ortivue Test Camera(2).ini")),
                 QByteArray("Brightness=-7 \r\n"
                            "Contrastauto=True\r\n"
                            "Contrast= 50 \r\n"
                            "WhiteBalanceRed= 130 \r\n"
                            "WhiteBalanceBlue= 120 \r\n"
                            "WhiteBalanceRedauto= 0 \r\n"
                            "Fliphorizontal= 1 \r\n"
                            "Framerate= 7.5\r\n"));
    }

    void cameraOfferingNothingWritesAnEmptyFile()
    {
        // No property is available, and white balance, flip and frame rates are switched off
        // below.
        auto caps = manualOnly(std::array<VideoProperty, 0>{});
        caps.whiteBalance = false;
        caps.flip = false;
        caps.frameRates = false;
        reopenWith(caps);
        QVERIFY(module_->SavePropertyIni(*control_, 0));
        // An empty QByteArray rather than "<missing>", so the file is created even when there is
        // nothing to write.
        QCOMPARE(readFile(profile(0)), QByteArray());
    }

    void savingNeedsAnOpenDeviceAndAWritableFolder()
    {
        QVERIFY(control_->setDeviceName(QString()));
        // Saving fails with no device open, and it leaves no file with the name an empty device
        // name would give.
        QVERIFY(!module_->SavePropertyIni(*control_, 0));
        QVERIFY(!QFile::exists(folder_->file("(0).ini")));
        QVERIFY(control_->setDeviceName(kCamera));
        // The folder argument names an existing file, so the profile cannot be created there and
        // lastError is set.
        Module_W_IC nowhere(folder_->file("settings.ini"), *settings_, *asker_); // a file, not a folder
        QVERIFY(!nowhere.SavePropertyIni(*control_, 0));
        QVERIFY(!nowhere.lastError().isEmpty());
    }

    // Every property of a camera without automatic modes comes back as saved.
    void manualValuesRoundTrip()
    {
        reopenWith(manualOnly(kStandardProperties));
        module_->LoadPropertyIni(*control_, 0); // no file: defaults, and physical units in effect
        QHash<int, int> saved;
        for (const VideoProperty p : kStandardProperties) {
            const PropertyRange r = control_->propertyRange(p);
            // A value a third of the way through each range, using integer division: for -64 to 64
            // it is -64 + 128 / 3 = -22. Ranges are read after the load above, since physical
            // units change them.
            const int value = r.minimum + (r.maximum - r.minimum) / 3;
            QVERIFY(control_->setPropertyValue(p, value));
            saved[propertyIndex(p)] = value;
        }
        QVERIFY(control_->setWhiteBalanceAuto(false));
        QVERIFY(control_->setWhiteBalanceValue(WhiteBalanceComponent::Red, 77));
        QVERIFY(control_->setWhiteBalanceValue(WhiteBalanceComponent::Blue, 66));
        QVERIFY(control_->setFlip(true));
        QVERIFY(control_->setFrameRate(15.0f));
        QVERIFY(module_->SavePropertyIni(*control_, 1));

        // Every value is moved away from the saved one before loading: the defaults reset the rate
        // to 30 and flip is cleared by hand, so the checks below pass only if the load sets them.
        module_->LoadDefaultProperties(*control_);
        QVERIFY(control_->setFlip(false));
        QCOMPARE(control_->frameRate(), 30.0f);
        module_->LoadPropertyIni(*control_, 1);

        // An empty list means no line was reported as overflowing or out of range.
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join('|')));
        for (const VideoProperty p : kStandardProperties)
            QCOMPARE(control_->propertyValue(p), saved[propertyIndex(p)]);
        QCOMPARE(control_->whiteBalanceAuto(), false);
        QCOMPARE(control_->whiteBalanceValue(WhiteBalanceComponent::Red), 77);
        QCOMPARE(control_->whiteBalanceValue(WhiteBalanceComponent::Blue), 66);
        QCOMPARE(control_->flip(), true);
        QCOMPARE(control_->frameRate(), 15.0f);
    }

    // Runs on the init camera, where Brightness offers an automatic mode.
    void automaticPropertySavesItsDefaultAndLoadsAsAutomatic()
    {
        QVERIFY(control_->setPropertyValue(VideoProperty::Brightness, 40));
        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, true));
        QVERIFY(control_->setPropertyAuto(VideoProperty::Contrast, false));
        QVERIFY(control_->setPropertyValue(VideoProperty::Contrast, 70));
        QVERIFY(module_->SavePropertyIni(*control_, 0));
        const QByteArray content = readFile(profile(0));
        // The automatic Brightness is saved with its default 0, not with the 40 set above.
        QVERIFY(content.startsWith("Brightnessauto=True\r\nBrightness= 0 \r\n"));
        // The manual Contrast writes no line, neither a value nor an auto flag.
        QVERIFY(!content.contains("Contrast"));

        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, false));
        QVERIFY(control_->setPropertyValue(VideoProperty::Brightness, 30));
        QVERIFY(control_->setPropertyValue(VideoProperty::Contrast, 20));
        // Loading switches Brightness back to automatic but leaves its current 30, and Contrast,
        // absent from the file, keeps 20.
        module_->LoadPropertyIni(*control_, 0);
        QCOMPARE(control_->propertyAuto(VideoProperty::Brightness), true);
        QCOMPARE(control_->propertyValue(VideoProperty::Brightness), 30);
        QCOMPARE(control_->propertyAuto(VideoProperty::Contrast), false);
        QCOMPARE(control_->propertyValue(VideoProperty::Contrast), 20);
    }

    void loadingHandwrittenProfiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<bool>("saturationAuto");
        QTest::addColumn<float>("rate");
        QTest::addColumn<QStringList>("messages");
        // Before each load: brightness 5, contrast 40 (both manual), saturation automatic, 15 frames/s.
        QTest::newRow("empty file changes nothing") << QByteArray() << 5 << 40 << true << 15.0f << QStringList{};
        QTest::newRow("values applied") << QByteArray("Brightness= 20 \r\nContrast= 60 \r\nFramerate= 7.5\r\n")
                                        << 20 << 60 << true << 7.5f << QStringList{};
        QTest::newRow("keys are case-sensitive")
            << QByteArray("brightness= 20 \r\nCONTRAST= 60 \r\n") << 5 << 40 << true << 15.0f << QStringList{};
        // Any value other than exactly True turns the automatic mode off: saturation, automatic
        // before the load, ends up manual.
        QTest::newRow("automatic only for exactly True")
            << QByteArray("Saturationauto=true\r\n") << 5 << 40 << false << 15.0f << QStringList{};
        // The comma makes the rate read as 7, which is not an offered rate, so 15 stays; the next
        // line still applies 9.
        QTest::newRow("decimal comma looks for rate 7")
            << QByteArray("Framerate= 7,5\r\nBrightness= 9 \r\n") << 9 << 40 << true << 15.0f << QStringList{};
        QTest::newRow("unlisted rate changes nothing")
            << QByteArray("Framerate= 25\r\n") << 5 << 40 << true << 15.0f << QStringList{};
        // Lines without a key, lines without an equals sign, control bytes and an unknown key are
        // all skipped silently; the last line applies even though it has no line end.
        QTest::newRow("garbage lines skipped, rest applied")
            << QByteArray("garbage\r\n=\r\n\r\n\x01\x02\xff\r\nBrightness= 20 \r\nNoSuchKey= 3 \r\nContrast= 61")
            << 20 << 61 << true << 15.0f << QStringList{};
        // Too big for the value: Brightness keeps 5 and the message names the key, while Contrast
        // on the next line still applies.
        QTest::newRow("huge number reported, rest applied")
            << QByteArray("Brightness= 99999999999 \r\nContrast= 60 \r\n") << 5 << 60 << true << 15.0f
            << QStringList{"Overflow Brightness"};
        // Each refused value is reported by key; the second Contrast line is refused after the
        // first was applied, so Contrast ends at 60.
        QTest::newRow("refused value reported, rest applied")
            << QByteArray("Brightness= 500 \r\nContrast= 60 \r\nContrast=-1 \r\n") << 5 << 60 << true << 15.0f
            << QStringList{"Value out of range Brightness", "Value out of range Contrast"};
        // Bare LF line ends read the same as CR LF.
        QTest::newRow("unix line ends") << QByteArray("Brightness= 21 \nContrast= 62 \n") << 21 << 62 << true
                                        << 15.0f << QStringList{};
    }
    void loadingHandwrittenProfiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, brightness);
        QFETCH(int, contrast);
        QFETCH(bool, saturationAuto);
        QFETCH(float, rate);
        QFETCH(QStringList, messages);
        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, false));
        QVERIFY(control_->setPropertyValue(VideoProperty::Brightness, 5));
        QVERIFY(control_->setPropertyAuto(VideoProperty::Contrast, false));
        QVERIFY(control_->setPropertyValue(VideoProperty::Contrast, 40));
        QVERIFY(control_->setPropertyAuto(VideoProperty::Saturation, true));
        QVERIFY(control_->setFrameRate(15.0f));
        // Written as profile 1, which is then loaded; even an empty content creates the file.
        writeFile(profile(1), content);

        module_->LoadPropertyIni(*control_, 1);

        QCOMPARE(control_->propertyValue(VideoProperty::Brightness), brightness);
        QCOMPARE(control_->propertyValue(VideoProperty::Contrast), contrast);
        QCOMPARE(control_->propertyAuto(VideoProperty::Saturation), saturationAuto);
        QCOMPARE(control_->frameRate(), rate);
        // this-> is needed because the QFETCH variable named messages hides the member function.
        QCOMPARE(this->messages(), messages);
    }

    void missingProfileResetsToDefaults()
    {
        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, true));
        QVERIFY(control_->setPropertyValue(VideoProperty::Brightness, 30));
        QVERIFY(control_->setPropertyValue(VideoProperty::Gain, 200));
        QVERIFY(control_->setPropertyAuto(VideoProperty::Exposure, false));
        QVERIFY(control_->setWhiteBalanceAuto(false));
        QVERIFY(control_->setFrameRate(7.5f));

        // Profile 2 was never written; a missing profile is not reported but resets to defaults.
        module_->LoadPropertyIni(*control_, 2);

        QVERIFY(messages().isEmpty());
        QCOMPARE(control_->propertyAuto(VideoProperty::Brightness), false);
        QCOMPARE(control_->propertyValue(VideoProperty::Brightness), 0);
        QCOMPARE(control_->propertyValue(VideoProperty::Gain), 200); // gain and gamma are left alone
        // Iris 20 and exposure -5 are physical-unit defaults, and the load switches physical units
        // on for both, as the last check shows.
        QCOMPARE(control_->propertyValue(VideoProperty::Iris), 20);
        QCOMPARE(control_->propertyAuto(VideoProperty::Exposure), true);
        QCOMPARE(control_->propertyValue(VideoProperty::Exposure), -5);
        QCOMPARE(control_->whiteBalanceAuto(), true);
        QCOMPARE(control_->frameRate(), 30.0f);
        QCOMPARE(control_->physicalUnits(), (PhysicalUnits{true, true}));
    }

    void loadingReopensWithPhysicalUnitsAndKeepsLiveVideo()
    {
        QVERIFY(control_->setVideoFormat("RGB24 320x240"));
        QVERIFY(control_->liveStart());
        QCOMPARE(control_->propertyRange(VideoProperty::Exposure), (PropertyRange{1, 10000}));
        module_->LoadPropertyIni(*control_, 0);
        QVERIFY(control_->deviceValid());
        QVERIFY(control_->liveVideoRunning());
        QCOMPARE(control_->videoFormat(), QString("RGB24 320x240"));
        // After the load the device is in physical units and exposure spans -13 to 0, while live
        // video and the chosen format survive the reopen.
        QCOMPARE(control_->propertyRange(VideoProperty::Exposure), (PropertyRange{-13, 0}));
    }

    void unitSwitchesChangeOneAndKeepTheOther()
    {
        // The first field is exposure and the second is iris: from {false, true}, exposure on
        // gives {true, true}, then iris off gives {true, false}.
        QVERIFY(control_->setPhysicalUnits({false, true}));
        module_->SetExposurePhysicalUnits(*control_, true);
        QCOMPARE(control_->physicalUnits(), (PhysicalUnits{true, true}));
        module_->SetIrisPhysicalUnits(*control_, false);
        QCOMPARE(control_->physicalUnits(), (PhysicalUnits{true, false}));
        module_->SetExposurePhysicalUnits(*control_, false);
        QCOMPARE(control_->physicalUnits(), (PhysicalUnits{false, false}));
        QVERIFY(control_->setDeviceName(QString()));
        module_->SetIrisPhysicalUnits(*control_, true); // no device: nothing to switch
        // With no device open, IrisPhysicalUnits reads false.
        QVERIFY(!Module_W_IC::IrisPhysicalUnits(*control_));
    }

    void frameRateChoiceKeepsLiveVideo()
    {
        QVERIFY(control_->liveStart());
        module_->SelectFrameRate(*control_, 7.5f);
        QCOMPARE(control_->frameRate(), 7.5f);
        QVERIFY(control_->liveVideoRunning());
        // 8 is not an offered rate, so 7.5 stays.
        module_->SelectFrameRate(*control_, 8.0f);
        QCOMPARE(control_->frameRate(), 7.5f);
        // The highest offered rate is 30, and live video keeps running through each change.
        module_->SelectMaxFrameRate(*control_);
        QCOMPARE(control_->frameRate(), 30.0f);
        QVERIFY(control_->liveVideoRunning());
    }

    void deviceSettingsRoundTrip()
    {
        QVERIFY(control_->setVideoNorm("PAL_B"));
        QVERIFY(control_->setInputChannel("S-Video"));
        QVERIFY(control_->setVideoFormat("RGB24 1280x720"));
        module_->SaveDeviceSettings(*control_);
        // sync writes QSettings to disk before the raw file is read.
        settings_->sync();
        const QByteArray ini = readFile(folder_->file("settings.ini"));
        QVERIFY(ini.contains("[Settings]"));
        QVERIFY(ini.contains("VideoSource=Ortivue Test Camera"));

        // The settings outlive the camera's own memory: a fresh camera, a fresh control.
        StandardDeviceRegistry otherRegistry(StandardDeviceRegistry::V4l2::Exclude);
        VideoControl other(otherRegistry);
        // other has no device open; restoring opens the camera by its stored name and reapplies
        // norm, channel and format.
        QVERIFY(module_->RestoreDeviceSettings(other));
        QCOMPARE(other.deviceName(), kCamera);
        QCOMPARE(other.videoNorm(), QString("PAL_B"));
        QCOMPARE(other.inputChannel(), QString("S-Video"));
        QCOMPARE(other.videoFormat(), QString("RGB24 1280x720"));
    }

    void restoringFailsSilently_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("format");
        // No source is written, though an empty format still is.
        QTest::newRow("nothing stored") << QString() << QString();
        QTest::newRow("camera gone") << "Gone Camera" << "RGB24 640x480";
        // Names a format the test camera does not offer.
        QTest::newRow("format gone") << kCamera << "RGB24 1x1";
    }
    void restoringFailsSilently()
    {
        QFETCH(QString, source);
        QFETCH(QString, format);
        DeviceSettingsStore store(*settings_);
        if (!source.isEmpty())
            store.write(DeviceSettingsStore::kVideoSource, source);
        store.write(DeviceSettingsStore::kVideoFormat, format);
        store.write(DeviceSettingsStore::kVideoNorm, "NTSC_M");
        store.write(DeviceSettingsStore::kInputChannel, "Composite");
        VideoControl other(*registry_);
        // Every case fails and asks nothing, so restoring never shows a message.
        QVERIFY(!module_->RestoreDeviceSettings(other));
        QVERIFY(asker_->questions().isEmpty());
    }

    void nothingSavedWithoutAValidDevice()
    {
        QVERIFY(control_->setDeviceName(QString()));
        module_->SaveDeviceSettings(*control_);
        // No key is written at all.
        QVERIFY(settings_->allKeys().isEmpty());
    }

    void adjustWindowSize_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("adjust");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("1") << QVariant("1") << true;
        QTest::newRow("0") << QVariant("0") << false;
        QTest::newRow("other text") << QVariant("yes") << false;
    }
    // Only a missing key or the text "1" turns adjusting on; "0" and any other text turn it off.
    void adjustWindowSize()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, adjust);
        if (stored.isValid())
            settings_->setValue("Settings/Adjust Window Size", stored);
        QCOMPARE(module_->AdjustWindowSize(), adjust);
    }
};

QTEST_MAIN(CameraProfilesTest)
#include "tst_CameraProfiles.moc"
