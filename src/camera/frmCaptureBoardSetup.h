#pragma once

#include "camera/Module_W_IC.h"
#include "camera/frmDeviceSettings.h"
#include "camera/frmImageSettings.h"
#include "camera/LiveVideoView.h"

#include <QWidget>
#include <memory>

namespace ortivue {

// "화상 임시 화면": the live camera picture shown while the device is chosen or the picture
// adjusted, as an inner window of the main window. It owns its video control; the image
// settings dialog is shared with the capture window and belongs to the caller.
// BoardSetup_On and Live_On live with the caller: the window reports them by signal.
class frmCaptureBoardSetup : public QWidget {
    Q_OBJECT
public:
    frmCaptureBoardSetup(CaptureDeviceRegistry& registry, Module_W_IC& module, Asker& asker,
                         frmImageSettings& imageSettings, QWidget* parent = nullptr);
    ~frmCaptureBoardSetup() override;

    // Restores the camera, fits the window to it, loads profile 0 and starts live video.
    // Runs by itself when the window is first shown, unless the caller ran it before.
    void Form_Load();

    void LiveImage(bool start);
    void DoImageSettings();
    void DoDeviceSettings();
    void FitWindowToVideo();

    VideoControl& ICImagingControl1() { return *control_; }
    LiveVideoView& videoView() { return *view_; }
    frmDeviceSettings& deviceSettings() { return *deviceDialog_; }

    // The video area never shrinks below these, in twips.
    static constexpr int kMinimumVideoWidthTwips = 2880;
    static constexpr int kMinimumVideoHeightTwips = 1440;
    static constexpr int kExtraWindowHeightTwips = 450;

signals:
    void boardSetupOnChanged(bool on);
    void liveOnChanged(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RefreshImageSettings();
    void deviceLost(const QString& deviceName, const QString& reason);

    Module_W_IC& module_;
    Asker& asker_;
    frmImageSettings& imageSettings_;
    std::unique_ptr<VideoControl> control_;
    LiveVideoView* view_ = nullptr;
    frmDeviceSettings* deviceDialog_ = nullptr;
    bool loaded_ = false;
};

} // namespace ortivue
