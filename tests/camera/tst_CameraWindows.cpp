/*
 * Drives three camera windows against the test camera of a StandardDeviceRegistry with V4L2
 * excluded: the image settings dialog, the device dialog and the live preview window. init builds
 * a fresh temporary folder, INI settings, a ScriptedAsker, the registry, Module_W_IC and a
 * VideoControl on the test camera, then the image settings dialog over the module. cleanup
 * destroys them in reverse order. Controls are found by object name and driven by clicks, setValue
 * or emitted activated signals, and the VideoControl's state is compared with the widgets. Preview
 * tests drive the device dialog from a zero-delay timer, because DoDeviceSettings returns only
 * after that dialog closes.
 */
#include "camera/frmCaptureBoardSetup.h"
#include "camera/frmDeviceSettings.h"
#include "camera/frmImageSettings.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QtTest>

using namespace ortivue;

namespace {
// The test camera's name, stored as the video source and used to build profile paths.
const QString kCamera = TestCameraHardware::deviceName();
}

class CameraWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempFolder> folder_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<ScriptedAsker> asker_;
    std::unique_ptr<StandardDeviceRegistry> registry_;
    std::unique_ptr<Module_W_IC> module_;
    std::unique_ptr<VideoControl> control_;
    // Built over module_ and asker_, so it is created last in init and destroyed first in cleanup.
    std::unique_ptr<frmImageSettings> dialog_;

    // A missing control ends the whole run with qFatal naming it, so a renamed widget fails at
    // once instead of crashing later on a null pointer.
    template <typename T> T* in(QWidget* window, const char* name)
    {
        auto* child = window->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    template <typename T> T* find(const char* name) { return in<T>(dialog_.get(), name); }

    // Closes and reopens the device so the control works with the capabilities just set.
    void reopenWith(const TestCameraHardware::Capabilities& caps)
    {
        registry_->testCamera().setCapabilities(caps);
        control_->setDeviceName(QString());
        QVERIFY(control_->setDeviceName(kCamera));
    }
    // Hands the control to the dialog and copies its state into the widgets; tests call it again
    // after changing the control directly.
    void mirror()
    {
        dialog_->setImagingControl(control_.get());
        dialog_->SetSlidersAndCheckboxes();
    }
    // Writes the four keys the preview window restores on load; only the format varies between
    // tests.
    void storeDevice(const QString& format)
    {
        DeviceSettingsStore store(*settings_);
        store.write(DeviceSettingsStore::kVideoSource, kCamera);
        store.write(DeviceSettingsStore::kVideoNorm, "PAL_B");
        store.write(DeviceSettingsStore::kInputChannel, "S-Video");
        store.write(DeviceSettingsStore::kVideoFormat, format);
    }
    // Writes raw profile bytes at the module's own path for the test camera, before a window loads
    // them.
    void writeProfile(int number, const QByteArray& content)
    {
        QFile file(module_->profilePath(kCamera, number));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    // The module comes before the control and the dialog after both, since the dialog holds the
    // module and the asker.
    void init()
    {
        folder_ = std::make_unique<test::TempFolder>();
        settings_ = std::make_unique<QSettings>(folder_->file("settings.ini"), QSettings::IniFormat);
        asker_ = std::make_unique<ScriptedAsker>();
        registry_ = std::make_unique<StandardDeviceRegistry>(StandardDeviceRegistry::V4l2::Exclude);
        module_ = std::make_unique<Module_W_IC>(folder_->path(), *settings_, *asker_);
        control_ = std::make_unique<VideoControl>(*registry_);
        QVERIFY(control_->setDeviceName(kCamera));
        dialog_ = std::make_unique<frmImageSettings>(*module_, *asker_);
    }
    void cleanup()
    {
        dialog_.reset();
        control_.reset();
        module_.reset();
        registry_.reset();
        asker_.reset();
        settings_.reset();
        folder_.reset();
    }

    // ---- image settings dialog ----

    void colourTemperatureCameraKeepsItsAutomaticWhiteBalance()
    {
        // Most UVC cameras: a colour temperature and an automatic switch, no red and blue.
        TestCameraHardware::Capabilities caps;
        // Red and blue are off, while the white balance property keeps its automatic switch.
        caps.whiteBalance = false;
        reopenWith(caps);
        QVERIFY(control_->setWhiteBalanceAuto(false));
        // The defaults turn automatic white balance back on after it was switched off above.
        module_->LoadDefaultProperties(*control_);
        QVERIFY(control_->whiteBalanceAuto());

        mirror();
        auto* automatic = find<QCheckBox>("chkDCamWhiteBalanceAuto");
        QVERIFY(automatic->isEnabled());
        QVERIFY(automatic->isChecked());
        // Unchecking switches the device's automatic mode off, yet the red slider stays disabled
        // because there is no red component.
        automatic->click();
        QVERIFY(!control_->whiteBalanceAuto());
        QVERIFY(!find<QSlider>("sldWhiteBalanceRed")->isEnabled());
        automatic->click();
        QVERIFY(control_->whiteBalanceAuto());
    }

    void dialogMirrorsTheDevice()
    {
        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, false));
        QVERIFY(control_->setPropertyValue(VideoProperty::Brightness, 12));
        QVERIFY(control_->setPropertyAuto(VideoProperty::Contrast, true));
        QVERIFY(control_->setFrameRate(15.0f));
        mirror();
        auto* brightness = find<QSlider>("sldBrightness");
        // Taken from the device's own brightness range, -64 to 64.
        QCOMPARE(brightness->minimum(), -64);
        QCOMPARE(brightness->maximum(), 64);
        QCOMPARE(brightness->value(), 12);
        QVERIFY(brightness->isEnabled());
        QVERIFY(find<QCheckBox>("chkBrightnessAuto")->isEnabled());
        QVERIFY(!find<QCheckBox>("chkBrightnessAuto")->isChecked());
        // An automatic property's slider is disabled and its box checked.
        QVERIFY(!find<QSlider>("sldContrast")->isEnabled());
        QVERIFY(find<QCheckBox>("chkContrastAuto")->isChecked());
        QCOMPARE(find<QSlider>("sldGamma")->maximum(), 500);
        auto* rates = find<QComboBox>("cboFrameRates");
        // Three offered rates: the third is 7.5, and 15 is selected as set above.
        QCOMPARE(rates->count(), 3);
        QCOMPARE(rates->itemText(2), QString("7.5"));
        QCOMPARE(rates->currentText(), QString("15"));
        QVERIFY(find<QGroupBox>("frmWhiteBalance")->isEnabled());
        // Profile 0 is selected when the dialog first mirrors the device.
        QVERIFY(find<QRadioButton>("Option_W_Property_0")->isChecked());
    }

    void missingPropertiesAndModesStayDisabled()
    {
        TestCameraHardware::Capabilities caps;
        caps.autoAvailable[propertyIndex(VideoProperty::Brightness)] = false;
        caps.available[propertyIndex(VideoProperty::Roll)] = false;
        caps.available[propertyIndex(VideoProperty::WhiteBalance)] = false; // no white balance at all
        caps.whiteBalance = false;
        caps.frameRates = false;
        reopenWith(caps);
        mirror();
        // Without an automatic mode the box is disabled and unchecked, while the manual slider
        // stays usable.
        QVERIFY(!find<QCheckBox>("chkBrightnessAuto")->isEnabled());
        QVERIFY(!find<QCheckBox>("chkBrightnessAuto")->isChecked());
        QVERIFY(find<QSlider>("sldBrightness")->isEnabled());
        // An unavailable property disables both its slider and its caption.
        QVERIFY(!find<QSlider>("sldRoll")->isEnabled());
        QVERIFY(!find<QLabel>("lblCaptionRoll")->isEnabled());
        QVERIFY(!find<QSlider>("sldWhiteBalanceRed")->isEnabled());
        QVERIFY(!find<QPushButton>("cmdWhiteBalanceOnePush")->isEnabled());
        QVERIFY(!find<QComboBox>("cboFrameRates")->isEnabled());
    }

    void slidersAndBoxesDriveTheDevice()
    {
        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, false));
        mirror();
        auto* slider = find<QSlider>("sldBrightness");
        auto* box = find<QCheckBox>("chkBrightnessAuto");
        // setValue reaches the device at once, without any click.
        slider->setValue(20);
        QCOMPARE(control_->propertyValue(VideoProperty::Brightness), 20);
        box->click();
        QVERIFY(control_->propertyAuto(VideoProperty::Brightness));
        QVERIFY(!slider->isEnabled());
        // Changed on the device while automatic; the slider still holds 20.
        QVERIFY(control_->setPropertyValue(VideoProperty::Brightness, 5));
        box->click();
        QVERIFY(!control_->propertyAuto(VideoProperty::Brightness));
        QVERIFY(slider->isEnabled());
        // Leaving automatic writes the slider's 20 back, replacing the 5.
        QCOMPARE(control_->propertyValue(VideoProperty::Brightness), 20);
        QVERIFY(asker_->questions().isEmpty());
    }

    void irisAndExposureInPhysicalUnits()
    {
        module_->LoadPropertyIni(*control_, 0); // no profile: defaults, physical units in effect
        mirror();
        // The default exposure -5 is shown as 1/2^5 = 1/32 s; -2 below reads 1/4 s.
        QCOMPARE(find<QLabel>("lblExposureTime")->text(), QString("1/32 s"));
        // The iris label is the slider value over ten: 20 reads 2.0, 15 reads 1.5 and 28 reads
        // 2.8.
        QCOMPARE(find<QLabel>("lblIris")->text(), QString("2.0"));
        auto* iris = find<QSlider>("sldIris");
        iris->setValue(15);
        QCOMPARE(control_->propertyValue(VideoProperty::Iris), 20); // below 1.8 never reaches the camera
        QCOMPARE(find<QLabel>("lblIris")->text(), QString("1.5"));
        iris->setValue(28);
        QCOMPARE(control_->propertyValue(VideoProperty::Iris), 28);
        QCOMPARE(find<QLabel>("lblIris")->text(), QString("2.8"));

        auto* exposureAuto = find<QCheckBox>("chkExposureAuto");
        QVERIFY(exposureAuto->isChecked());
        exposureAuto->click();
        QVERIFY(!control_->propertyAuto(VideoProperty::Exposure));
        // Switching exposure to manual leaves both physical unit flags on.
        QCOMPARE(control_->physicalUnits(), (PhysicalUnits{true, true}));
        find<QSlider>("sldExposure")->setValue(-2);
        QCOMPARE(control_->propertyValue(VideoProperty::Exposure), -2);
        QCOMPARE(find<QLabel>("lblExposureTime")->text(), QString("1/4 s"));
    }

    void frameRateListWhileLive()
    {
        QVERIFY(control_->liveStart());
        mirror();
        auto* rates = find<QComboBox>("cboFrameRates");
        QVERIFY(rates->isEnabled());
        // activated is emitted by hand because setCurrentIndex never emits it; this stands in for
        // a user's choice.
        emit rates->activated(2);
        // A choice made while live leaves the rate at 30 and disables the list.
        QVERIFY(!rates->isEnabled());
        QCOMPARE(control_->frameRate(), 30.0f);
        // Mirroring again re-enables the list, and after liveStop the same choice sets 7.5.
        mirror();
        QVERIFY(rates->isEnabled());
        control_->liveStop();
        emit rates->activated(2);
        QCOMPARE(control_->frameRate(), 7.5f);
    }

    void onePushFollowsTheCameraForTwentyTicks()
    {
        QVERIFY(control_->setWhiteBalanceAuto(true));
        mirror();
        auto* box = find<QCheckBox>("chkDCamWhiteBalanceAuto");
        QVERIFY(box->isChecked());
        QVERIFY(!find<QSlider>("sldWhiteBalanceRed")->isEnabled());
        // Auto off and red 10 are set on the device, not through the dialog.
        QVERIFY(control_->setWhiteBalanceAuto(false));
        QVERIFY(control_->setWhiteBalanceValue(WhiteBalanceComponent::Red, 10));
        find<QPushButton>("cmdWhiteBalanceOnePush")->click();
        // One push leaves the automatic box unchecked and the device manual, with the red slider
        // enabled so it can follow the camera.
        QVERIFY(!box->isChecked());
        QVERIFY(!control_->whiteBalanceAuto());
        QVERIFY(find<QSlider>("sldWhiteBalanceRed")->isEnabled());
        auto* timer = find<QTimer>("Timer1");
        // Twenty ticks of 250 ms follow the camera for 5 s, within the 8 s wait below.
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 250);
        QCOMPARE(dialog_->onePushTicksLeft(), 20);
        QTRY_COMPARE(find<QSlider>("sldWhiteBalanceRed")->value(),
                     control_->whiteBalanceValue(WhiteBalanceComponent::Red));
        // During one push the camera moved red away from the 10 set before.
        QVERIFY(control_->whiteBalanceValue(WhiteBalanceComponent::Red) != 10);
        QTRY_COMPARE_WITH_TIMEOUT(dialog_->onePushTicksLeft(), 0, 8000);
        QVERIFY(!timer->isActive());
    }

    void flipOnlyWithoutLiveVideo()
    {
        mirror();
        auto* flip = find<QCheckBox>("chkFlipHorizontal");
        QVERIFY(flip->isEnabled());
        QCOMPARE(flip->text(), QString("Flip horizontal"));
        flip->click();
        QVERIFY(control_->flip());
        QVERIFY(control_->liveStart());
        // Called after live video starts: the box is disabled and its text says why, and the frame
        // rate list is disabled too.
        dialog_->EnableHorFlipCheckBox();
        QVERIFY(!flip->isEnabled());
        QCOMPARE(flip->text(), QString("Flip horizontal (only available if no live video runs)"));
        QVERIFY(!find<QComboBox>("cboFrameRates")->isEnabled());
    }

    void profileButtons()
    {
        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, true));
        mirror();
        // The selected option picks the profile number that save and load use.
        find<QRadioButton>("Option_W_Property_1")->click();
        find<QPushButton>("cmdSaveIni")->click();
        QVERIFY(QFile::exists(module_->profilePath(kCamera, 1)));
        // Only profile 1 is written.
        QVERIFY(!QFile::exists(module_->profilePath(kCamera, 0)));

        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, false));
        QVERIFY(control_->setPropertyValue(VideoProperty::Brightness, 40));
        find<QPushButton>("cmdLoadIni")->click();
        // Loading profile 1 restores automatic brightness and updates the box to match.
        QVERIFY(control_->propertyAuto(VideoProperty::Brightness));
        QVERIFY(find<QCheckBox>("chkBrightnessAuto")->isChecked());

        QVERIFY(control_->setPropertyValue(VideoProperty::Contrast, 90));
        find<QPushButton>("cmdLoadDefaults")->click();
        // The defaults set contrast to 50 on the device and in the slider alike.
        QCOMPARE(control_->propertyValue(VideoProperty::Contrast), 50);
        QCOMPARE(find<QSlider>("sldContrast")->value(), 50);
        QVERIFY(asker_->questions().isEmpty());
    }

    void profileThatCannotBeWrittenIsReported()
    {
        // The module's folder argument is a file, so saving the profile fails.
        Module_W_IC nowhere(folder_->file("settings.ini"), *settings_, *asker_);
        frmImageSettings dialog(nowhere, *asker_);
        dialog.setImagingControl(control_.get());
        in<QPushButton>(&dialog, "cmdSaveIni")->click();
        QCOMPARE(asker_->questions().size(), 1);
        // The failure is reported as exactly one critical message.
        QCOMPARE(asker_->questions().first().icon, AskIcon::Critical);
    }

    // ---- device dialog ----

    void deviceDialogLoadRunsTheChain()
    {
        QVERIFY(control_->setVideoNorm("PAL_B"));
        QVERIFY(control_->setInputChannel("S-Video"));
        QVERIFY(control_->setVideoFormat("RGB24 320x240"));
        frmDeviceSettings dialog(*asker_);
        dialog.setImagingControl(control_.get());
        // Loading fills all four lists from the open control's current device, norm, format and
        // channel.
        dialog.Form_Load();
        QCOMPARE(in<QComboBox>(&dialog, "cboVideoSource")->currentText(), kCamera);
        QCOMPARE(in<QComboBox>(&dialog, "cboVideoNorm")->currentText(), QString("PAL_B"));
        QCOMPARE(in<QComboBox>(&dialog, "cboVideoFormat")->currentText(), QString("RGB24 320x240"));
        QCOMPARE(in<QComboBox>(&dialog, "cboInputChannel")->currentText(), QString("S-Video"));
        for (const char* name : {"cboVideoSource", "cboVideoNorm", "cboVideoFormat", "cboInputChannel"})
            QVERIFY2(in<QComboBox>(&dialog, name)->isEnabled(), name);
        // Loading alone does not mark the dialog as canceled.
        QVERIFY(!dialog.Canceled());
    }

    void deviceWithoutNormsStillGetsFormats()
    {
        TestCameraHardware::Capabilities caps;
        caps.normsAndChannels = false;
        reopenWith(caps);
        frmDeviceSettings dialog(*asker_);
        dialog.setImagingControl(control_.get());
        dialog.Form_Load();
        auto* norms = in<QComboBox>(&dialog, "cboVideoNorm");
        // Without norms and channels the norm list holds a single n/a entry and both lists are
        // disabled, while the four formats stay selectable.
        QCOMPARE(norms->count(), 1);
        QCOMPARE(norms->currentText(), QString("n/a"));
        QVERIFY(!norms->isEnabled());
        QVERIFY(!in<QComboBox>(&dialog, "cboInputChannel")->isEnabled());
        QCOMPARE(in<QComboBox>(&dialog, "cboVideoFormat")->count(), 4);
        QVERIFY(in<QComboBox>(&dialog, "cboVideoFormat")->isEnabled());
    }

    void choicesApplyAtOnceAndCancelOnlyMarks()
    {
        frmDeviceSettings dialog(*asker_);
        dialog.setImagingControl(control_.get());
        dialog.Form_Load();
        auto* formats = in<QComboBox>(&dialog, "cboVideoFormat");
        formats->setCurrentIndex(3);
        emit formats->activated(3);
        // The chosen format applies to the device at once.
        QCOMPARE(control_->videoFormat(), QString("RGB24 1280x720"));
        in<QPushButton>(&dialog, "cmdCancel")->click();
        QVERIFY(dialog.Canceled());
        // Cancel only sets Canceled, and the format chosen before it stays on the device.
        QCOMPARE(control_->videoFormat(), QString("RGB24 1280x720"));
    }

    // Filling selects an entry, and a selection in an enabled list reaches the control: with no
    // device open, loading the dialog opens the first source and fills the rest from it.
    void loadingWithoutADeviceOpensTheFirstSource()
    {
        VideoControl empty(*registry_);
        frmDeviceSettings dialog(*asker_);
        dialog.setImagingControl(&empty);
        dialog.Form_Load();
        QCOMPARE(in<QComboBox>(&dialog, "cboVideoSource")->currentText(), kCamera);
        QVERIFY(empty.deviceValid());
        // The norm list is filled from the freshly opened source: two entries.
        QCOMPARE(in<QComboBox>(&dialog, "cboVideoNorm")->count(), 2);
        QCOMPARE(in<QComboBox>(&dialog, "cboVideoFormat")->currentText(), empty.videoFormat());
    }

    // ---- live preview window ----

    void previewRestoresFitsAndGoesLive()
    {
        storeDevice("RGB24 160x120");
        frmCaptureBoardSetup board(*registry_, *module_, *asker_, *dialog_);
        // Attached before Form_Load so the board-on signal is caught.
        QSignalSpy boardOn(&board, &frmCaptureBoardSetup::boardSetupOnChanged);
        board.Form_Load();
        QCOMPARE(boardOn.size(), 1);
        QCOMPARE(boardOn.first().at(0).toBool(), true);
        QVERIFY(board.ICImagingControl1().liveVideoRunning());
        QCOMPARE(board.ICImagingControl1().videoNorm(), QString("PAL_B"));
        // 160 x 120 pixels are 2400 x 1800 twips: the width is raised to its minimum of 2880 twips,
        // the height is above its minimum of 1440; the window is 450 twips higher than the video.
        QCOMPARE(board.videoView().size(), QSize(192, 120));
        // At the 15 twips per pixel implied above, 2880 twips are 192 pixels and the extra 450
        // twips are 30, so the window is 120 + 30 = 150 high.
        QCOMPARE(board.size(), QSize(192, 150));
        board.show();
        // Polled, because frames reach the view only after the window shows.
        QTRY_VERIFY(board.videoView().framesShown() > 2);
        // The image settings dialog now works on the preview window's own control.
        QCOMPARE(dialog_->ImagingControl(), &board.ICImagingControl1());
        QVERIFY(asker_->questions().isEmpty());

        // Attached only now, so it counts only what close emits.
        QSignalSpy liveOn(&board, &frmCaptureBoardSetup::liveOnChanged);
        board.close();
        // Closing announces the board as off and live video as stopped, each exactly once.
        QCOMPARE(boardOn.last().at(0).toBool(), false);
        QCOMPARE(liveOn.size(), 1);
        QCOMPARE(liveOn.first().at(0).toBool(), false);
        QVERIFY(!board.ICImagingControl1().liveVideoRunning());
    }

    void previewWithoutStoredDeviceStaysQuiet()
    {
        frmCaptureBoardSetup board(*registry_, *module_, *asker_, *dialog_);
        // With nothing stored, loading opens no device, shows no message and asks nothing.
        board.Form_Load();
        QVERIFY(!board.ICImagingControl1().deviceValid());
        QVERIFY(!board.ICImagingControl1().liveVideoRunning());
        QVERIFY(board.videoView().message().isEmpty());
        QVERIFY(asker_->questions().isEmpty());
    }

    void deviceStepWithTheSameSourceLoadsNoProfile()
    {
        storeDevice("RGB24 640x480");
        writeProfile(0, "Brightness= 33 \r\n");
        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, false));
        frmCaptureBoardSetup board(*registry_, *module_, *asker_, *dialog_);
        board.Form_Load();
        VideoControl& c = board.ICImagingControl1();
        // Loading with a restored device applied profile 0, so brightness reads 33.
        QCOMPARE(c.propertyValue(VideoProperty::Brightness), 33);
        QVERIFY(c.setPropertyValue(VideoProperty::Brightness, 10));

        // DoDeviceSettings waits while the device dialog is open, so this zero-delay timer picks
        // format 1 and presses OK from inside that wait.
        QTimer::singleShot(0, &board, [&] {
            auto* formats = in<QComboBox>(&board.deviceSettings(), "cboVideoFormat");
            formats->setCurrentIndex(1);
            emit formats->activated(1);
            in<QPushButton>(&board.deviceSettings(), "cmdOK")->click();
        });
        board.DoDeviceSettings();
        QCOMPARE(c.videoFormat(), QString("RGB24 320x240"));
        // The source did not change, so no profile is loaded and the 10 set above survives; live
        // video is off after the step.
        QCOMPARE(c.propertyValue(VideoProperty::Brightness), 10);
        QVERIFY(!c.liveVideoRunning());
        // OK stores the new format in settings.
        QCOMPARE(DeviceSettingsStore(*settings_).read(DeviceSettingsStore::kVideoFormat), QString("RGB24 320x240"));
    }

    void deviceStepWithANewSourceLoadsTheChosenProfile()
    {
        writeProfile(2, "Brightness= 44 \r\n");
        QVERIFY(control_->setPropertyAuto(VideoProperty::Brightness, false));
        frmCaptureBoardSetup board(*registry_, *module_, *asker_, *dialog_);
        board.Form_Load(); // nothing stored: no device
        // The option sits on the shared image settings dialog, and its number decides which
        // profile a newly chosen source loads.
        find<QRadioButton>("Option_W_Property_2")->click();
        QTimer::singleShot(0, &board, [&] {
            // Source 0 is the test camera, the first entry, and choosing it opens a device.
            emit in<QComboBox>(&board.deviceSettings(), "cboVideoSource")->activated(0);
            in<QPushButton>(&board.deviceSettings(), "cmdOK")->click();
        });
        board.DoDeviceSettings();
        VideoControl& c = board.ICImagingControl1();
        QVERIFY(c.deviceValid());
        // Profile 2 was applied: brightness 44.
        QCOMPARE(c.propertyValue(VideoProperty::Brightness), 44);
        QCOMPARE(DeviceSettingsStore(*settings_).read(DeviceSettingsStore::kVideoSource), kCamera);
    }

    void cancelledDeviceStepKeepsTheChoiceButStoresNothing()
    {
        frmCaptureBoardSetup board(*registry_, *module_, *asker_, *dialog_);
        board.Form_Load();
        QTimer::singleShot(0, &board, [&] {
            emit in<QComboBox>(&board.deviceSettings(), "cboVideoSource")->activated(0);
            in<QPushButton>(&board.deviceSettings(), "cmdCancel")->click();
        });
        board.DoDeviceSettings();
        // The device opened by the choice stays open after Cancel.
        QVERIFY(board.ICImagingControl1().deviceValid());
        // Cancel writes nothing at all to settings.
        QVERIFY(settings_->allKeys().isEmpty());
    }

    void unpluggedCameraIsShownAndCanBeChosenAgain()
    {
        storeDevice("RGB24 320x240");
        frmCaptureBoardSetup board(*registry_, *module_, *asker_, *dialog_);
        QSignalSpy boardOn(&board, &frmCaptureBoardSetup::boardSetupOnChanged);
        board.show(); // the first showing loads the window
        QCOMPARE(boardOn.size(), 1);
        QTRY_VERIFY(board.videoView().framesShown() > 0);
        registry_->testCamera().unplug();
        // Polled, because the message appears only after the unplug is noticed.
        QTRY_VERIFY(!board.videoView().message().isEmpty());
        QVERIFY(board.videoView().message().contains(kCamera));
        QVERIFY(!board.ICImagingControl1().liveVideoRunning());
        QVERIFY(asker_->questions().isEmpty()); // no box to click away: the window says it

        registry_->testCamera().plugIn();
        QTimer::singleShot(0, &board, [&] {
            emit in<QComboBox>(&board.deviceSettings(), "cboVideoSource")->activated(0);
            in<QPushButton>(&board.deviceSettings(), "cmdOK")->click();
        });
        board.DoDeviceSettings();
        // Choosing the source again and starting live video restarts the stream and clears the
        // message.
        board.LiveImage(true);
        QVERIFY(board.ICImagingControl1().liveVideoRunning());
        QVERIFY(board.videoView().message().isEmpty());
        // Baseline frame count, so the next check needs frames drawn after the camera came back.
        const quint64 shown = board.videoView().framesShown();
        QTRY_VERIFY(board.videoView().framesShown() > shown);
    }
};

QTEST_MAIN(CameraWindowsTest)
#include "tst_CameraWindows.moc"
