#include "app/WindowDirectory.h"

#include "app/MDI_Main.h"
#include "workstation/Workstation.h"
#include "camera/Module_W_IC.h"
#include "capture/CaptureWindowHost.h"
#include "capture/frmCaptureInset.h"
#include "capture/frmCaptureOnly.h"
#include "records/frmChtNoSer.h"
#include "camera/frmCaptureBoardSetup.h"
#include "camera/frmImageSettings.h"
#include "camera/DeviceSettingsStore.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "platform/video/VideoControl.h"

#include <QSettings>

namespace ortivue {

WindowDirectory::WindowDirectory(Workstation& workstation, std::unique_ptr<QSettings> deviceSettings)
    : workstation_(workstation)
    , deviceSettings_(std::move(deviceSettings))
    , devices_(std::make_unique<StandardDeviceRegistry>())
    , cameraModule_(std::make_unique<Module_W_IC>(workstation.dataDir(), *deviceSettings_, workstation.asker()))
    , imageSettings_(std::make_unique<frmImageSettings>(*cameraModule_, workstation.asker()))
{
    // Closing the capture window brings back the settings frame until the comparison
    // board is part of the program.
    frmCaptureOnly::Links captureLinks;
    captureLinks.showBoard = [this] { mainWindow_->showMaximized(); };
    captureLinks.showSaveDialog = [this] { showCaptureDialog<frmCaptureInset>(saveDialog_); };
    captureLinks.showVisitPicker = [this] { showCaptureDialog<frmChtNoSer>(visitPicker_); };
    // The image settings dialog works on the camera last handed to it: the capture
    // window's while that window runs it.
    captureLinks.refreshImageSettings = [this](VideoControl& control) {
        imageSettings_->setImagingControl(&control);
        imageSettings_->SetSlidersAndCheckboxes();
    };
    captureWindow_ = std::make_unique<CaptureWindowHost>(workstation_, *devices_, *deviceSettings_,
                                                         std::move(captureLinks));

    MDI_Main::Links links;
    links.showCapture = [this] { captureWindow_->show(); };
    links.makeLivePreview = [this](QWidget* parent) { return makeLivePreview(parent); };
    links.runDeviceSettings = [](QWidget* preview) {
        static_cast<frmCaptureBoardSetup*>(preview)->DoDeviceSettings();
    };
    links.runImageSettings = [](QWidget* preview) {
        static_cast<frmCaptureBoardSetup*>(preview)->DoImageSettings();
    };
    links.liveImage = [](QWidget* preview, bool on) { static_cast<frmCaptureBoardSetup*>(preview)->LiveImage(on); };
    mainWindow_ = std::make_unique<MDI_Main>(workstation_, std::move(links));
}

WindowDirectory::~WindowDirectory()
{
    // The windows use the camera module and the device list: they go first.
    captureWindow_.reset();
    mainWindow_.reset();
}

void WindowDirectory::chooseTestCameraWhenNoneStored()
{
    if (!DeviceSettingsStore(*deviceSettings_).read(DeviceSettingsStore::kVideoSource).isEmpty())
        return;
    VideoControl control(*devices_);
    if (control.setDeviceName(TestCameraHardware::deviceName()))
        cameraModule_->SaveDeviceSettings(control);
}

MDI_Main& WindowDirectory::mainWindow()
{
    return *mainWindow_;
}

QWidget* WindowDirectory::makeLivePreview(QWidget* parent)
{
    auto* preview =
        new frmCaptureBoardSetup(*devices_, *cameraModule_, workstation_.asker(), *imageSettings_, parent);
    QObject::connect(preview, &frmCaptureBoardSetup::liveOnChanged, preview,
                     [this](bool on) { workstation_.captureOptions.Live_On = truth(on); });
    return preview;
}

// The capture window's dialogs are shown without waiting, belong to the window (they
// close with it) and are unloaded when closed. Each exists once: a second click brings
// the open one to the front (two save dialogs could file the same slots twice).
template <typename Dialog> void WindowDirectory::showCaptureDialog(QPointer<QWidget>& open)
{
    frmCaptureOnly* window = captureWindow_->window();
    if (!window)
        return;
    if (!open) {
        auto* dialog = new Dialog(workstation_, *window, window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        open = dialog;
    }
    open->show();
    open->raise();
    open->activateWindow();
}

frmImageSettings& WindowDirectory::imageSettings()
{
    return *imageSettings_;
}

CaptureWindowHost& WindowDirectory::captureWindow()
{
    return *captureWindow_;
}

QWidget* WindowDirectory::showFirstWindow(bool captureFirst)
{
    if (captureFirst) {
        workstation_.globals.Open_Mode = 0;
        return &captureWindow_->show();
    }
    // Without the comparison board in the program yet, the settings frame stands in
    // as the home window, and closing it ends the program.
    mainWindow_->showMaximized();
    return mainWindow_.get();
}

} // namespace ortivue
