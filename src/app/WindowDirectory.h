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
class frmDentalTitle;
class frmDentalTitleIns;
class frmOrtivue;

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
    // The comparison board, loaded when first asked for; once loaded it stays while the
    // program runs.
    frmOrtivue& board();
    // The title window, opened once: a second call brings it to the front.
    frmDentalTitle& showTitleWindow();
    // The title-save window over the board's pictures, opened once.
    frmDentalTitleIns& showTitleSaveWindow();

private:
    QWidget* makeLivePreview(QWidget* parent);
    template <typename Dialog> void showCaptureDialog(QPointer<QWidget>& open);
    void showCaptureReport();
    void showCaptureMemo();
    void showPatientPhoto();
    void printCaptureSelection();

    Workstation& workstation_;
    std::unique_ptr<QSettings> deviceSettings_;
    std::unique_ptr<StandardDeviceRegistry> devices_;
    std::unique_ptr<Module_W_IC> cameraModule_;
    std::unique_ptr<frmImageSettings> imageSettings_;
    std::unique_ptr<MDI_Main> mainWindow_;
    std::unique_ptr<CaptureWindowHost> captureWindow_;
    QPointer<QWidget> saveDialog_;
    QPointer<QWidget> visitPicker_;
    QPointer<QWidget> patientPhoto_;
    std::unique_ptr<frmOrtivue> board_;
    QPointer<frmDentalTitle> titleWindow_;
    QPointer<frmDentalTitleIns> titleSaveWindow_;
};

} // namespace ortivue
