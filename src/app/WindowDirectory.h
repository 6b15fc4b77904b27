#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QSettings;

namespace ortivue {

class CaptureWindowHost;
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

    // A user who never chose a camera starts on the built-in test-pattern camera, so
    // the demo clinic shows live video at once.
    void chooseTestCameraWhenNoneStored();

    MDI_Main& mainWindow();
    CaptureWindowHost& captureWindow();
    frmImageSettings& imageSettings();

private:
    QWidget* makeLivePreview(QWidget* parent);
    template <typename Dialog> void showCaptureDialog(QPointer<QWidget>& open);

    Workstation& workstation_;
    std::unique_ptr<QSettings> deviceSettings_;
    std::unique_ptr<StandardDeviceRegistry> devices_;
    std::unique_ptr<Module_W_IC> cameraModule_;
    std::unique_ptr<frmImageSettings> imageSettings_;
    std::unique_ptr<MDI_Main> mainWindow_;
    std::unique_ptr<CaptureWindowHost> captureWindow_;
    QPointer<QWidget> saveDialog_;
    QPointer<QWidget> visitPicker_;
};

} // namespace ortivue
