#pragma once

#include <QString>
#include <memory>

class QSettings;
class QWidget;

namespace ortivue {

class MDI_Main;
class Module_W_IC;
class StandardDeviceRegistry;
class Workstation;
class frmImageSettings;

// Builds the program's windows and ties them together: each window learns of the
// others only through the links this class gives it.
class WindowDirectory {
public:
    WindowDirectory(Workstation& workstation, std::unique_ptr<QSettings> deviceSettings);
    ~WindowDirectory();
    WindowDirectory(const WindowDirectory&) = delete;
    WindowDirectory& operator=(const WindowDirectory&) = delete;

    // Opens the first window; `captureFirst` when the clinic starts in capture mode.
    QWidget* showFirstWindow(bool captureFirst);

    MDI_Main& mainWindow();

private:
    QWidget* makeLivePreview(QWidget* parent);

    Workstation& workstation_;
    std::unique_ptr<QSettings> deviceSettings_;
    std::unique_ptr<StandardDeviceRegistry> devices_;
    std::unique_ptr<Module_W_IC> cameraModule_;
    std::unique_ptr<frmImageSettings> imageSettings_;
    std::unique_ptr<MDI_Main> mainWindow_;
};

} // namespace ortivue
