#include "app/WindowDirectory.h"

#include "app/MDI_Main.h"
#include "app/Workstation.h"
#include "camera/Module_W_IC.h"
#include "camera/frmCaptureBoardSetup.h"
#include "camera/frmImageSettings.h"
#include "platform/video/StandardDeviceRegistry.h"

#include <QSettings>

namespace ortivue {

WindowDirectory::WindowDirectory(Workstation& workstation, std::unique_ptr<QSettings> deviceSettings)
    : workstation_(workstation)
    , deviceSettings_(std::move(deviceSettings))
    , devices_(std::make_unique<StandardDeviceRegistry>())
    , cameraModule_(std::make_unique<Module_W_IC>(workstation.dataDir(), *deviceSettings_, workstation.asker()))
    , imageSettings_(std::make_unique<frmImageSettings>(*cameraModule_, workstation.asker()))
{
    MDI_Main::Links links;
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
    // The frame hosts the live preview, which uses the camera module: it goes first.
    mainWindow_.reset();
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

QWidget* WindowDirectory::showFirstWindow(bool /*captureFirst*/)
{
    // The capture window and the comparison board join the program later; until then
    // the settings frame is the first window and closing it ends the program.
    mainWindow_->showMaximized();
    return mainWindow_.get();
}

} // namespace ortivue
