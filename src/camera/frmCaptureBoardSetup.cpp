/*
 * Runs the live camera window. The constructor builds the video view over a VideoControl this
 * window owns. The first show runs Form_Load, which restores the device through Module_W_IC, sizes
 * the window, loads profile 0 and starts live video. The shared image settings dialog is pointed
 * at this window's control before each step that refreshes it, and the destructor unhooks it only
 * if it still points here. Device changes go through the modal device dialog while live video is
 * stopped. A lost device leaves a message in the view, and closing stops live video and reports
 * both states off by signal.
 */
#include "camera/frmCaptureBoardSetup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ortivue {

namespace {
// Twips convert at a fixed 15 per pixel, so the minimum of 2880 × 1440 twips becomes 192 × 96
// pixels.
constexpr int kTwipsPerPixel = 15;
int twipsToPixels(int twips)
{
    // Integer division truncates, so 100 twips gives 6 pixels, not 7.
    return twips / kTwipsPerPixel;
}

// Keeps the hourglass up while a step runs, and takes it down however the step ends.
class WaitCursor {
public:
    // Override cursors stack in QApplication, so each construction is matched by exactly one
    // restore in the destructor, including when the step returns early.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

frmCaptureBoardSetup::frmCaptureBoardSetup(CaptureDeviceRegistry& registry, Module_W_IC& module, Asker& asker,
                                           frmImageSettings& imageSettings, QWidget* parent)
    : QWidget(parent)
    , module_(module)
    , asker_(asker)
    , imageSettings_(imageSettings)
    , control_(std::make_unique<VideoControl>(registry))
{
    setObjectName(QStringLiteral("frmCaptureBoardSetup"));
    setWindowTitle(QStringLiteral("화상 임시 화면"));
    // The widget survives closing, and loaded_ stays true, so showing it again does not run
    // Form_Load a second time.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new LiveVideoView(this);
    view_->setObjectName(QStringLiteral("ICImagingControl1"));
    // The view only borrows the control; control_ keeps ownership.
    view_->setControl(control_.get());
    layout->addWidget(view_);
    layout->addStretch();
    // Parented to this window, so the dialog is deleted with it and is reused by every
    // DoDeviceSettings call.
    deviceDialog_ = new frmDeviceSettings(asker_, this);
    connect(control_.get(), &VideoControl::deviceLost, this, &frmCaptureBoardSetup::deviceLost);
}

frmCaptureBoardSetup::~frmCaptureBoardSetup()
{
    // The image settings dialog outlives this window and may have been rebound by another window
    // sharing it, so it is cleared only while it still holds this control.
    if (imageSettings_.ImagingControl() == control_.get())
        imageSettings_.setImagingControl(nullptr);
}

void frmCaptureBoardSetup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // loaded_ is set inside Form_Load, so a caller that ran Form_Load before the first show
    // prevents the automatic run.
    if (!loaded_)
        Form_Load();
}

void frmCaptureBoardSetup::Form_Load()
{
    loaded_ = true;
    // The on state is reported before any device check, so it is announced even when no camera is
    // restored.
    emit boardSetupOnChanged(true);
    module_.LoadDCamProp();
    // Bound before restoring, so the dialog holds this control even when RestoreDeviceSettings
    // fails and the method returns.
    imageSettings_.setImagingControl(control_.get());
    if (!module_.RestoreDeviceSettings(*control_))
        return; // no camera to show: the window stays without live video, silently
    if (module_.AdjustWindowSize())
        FitWindowToVideo();
    module_.LoadPropertyIni(*control_, 0);
    RefreshImageSettings();
    LiveImage(true);
}

void frmCaptureBoardSetup::FitWindowToVideo()
{
    if (!control_->deviceValid())
        return;
    // Video pixels are turned into twips and raised to the minimum. A 640 × 480 video gives 9600 ×
    // 7200 twips, while a 160 × 80 video gives 2400 × 1200, which is raised to 2880 × 1440.
    const int widthTwips = std::max(control_->videoWidth() * kTwipsPerPixel, kMinimumVideoWidthTwips);
    const int heightTwips = std::max(control_->videoHeight() * kTwipsPerPixel, kMinimumVideoHeightTwips);
    view_->setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
    // The window is the video height plus 450 twips (30 pixels), so a 640 × 480 video gives a 640
    // × 510 window.
    const QSize window(twipsToPixels(widthTwips), twipsToPixels(heightTwips + kExtraWindowHeightTwips));
    resize(window);
    // Inside an MDI sub-window, the frame must also be resized to wrap the resized contents.
    if (auto* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->adjustSize();
}

void frmCaptureBoardSetup::RefreshImageSettings()
{
    if (!control_->deviceValid())
        return;
    imageSettings_.setImagingControl(control_.get());
    imageSettings_.SetSlidersAndCheckboxes();
}

void frmCaptureBoardSetup::LiveImage(bool start)
{
    if (start) {
        // The view's message is cleared only when live video really starts, so a message such as
        // the lost-device text stays after a failed start.
        if (control_->liveStart())
            view_->setMessage(QString());
        // External transport is set to play whether or not liveStart succeeded.
        if (control_->externalTransportAvailable())
            control_->setExternalTransportMode(VideoControl::kTransportPlay);
    } else {
        control_->liveStop();
        if (control_->externalTransportAvailable())
            control_->setExternalTransportMode(VideoControl::kTransportStop);
    }
    // Rebinds the dialog so its flip checkbox and frame-rate list follow the new live state. Both
    // are locked while video runs.
    imageSettings_.setImagingControl(control_.get());
    imageSettings_.EnableHorFlipCheckBox();
}

void frmCaptureBoardSetup::DoImageSettings()
{
    imageSettings_.setImagingControl(control_.get());
    imageSettings_.show();
    imageSettings_.raise();
}

void frmCaptureBoardSetup::DoDeviceSettings()
{
    WaitCursor wait;
    // Empty when no device is valid, so any device chosen afterwards counts as a change.
    const QString previous = control_->deviceValid() ? control_->deviceName() : QString();
    deviceDialog_->setImagingControl(control_.get());
    // Live video is stopped before the dialog opens and is not restarted by this method.
    if (control_->liveVideoRunning())
        LiveImage(false);
    deviceDialog_->exec();
    // Cancel only skips saving and profile reloading. Choices made in the dialog have already
    // reached the control.
    if (!deviceDialog_->Canceled()) {
        module_.SaveDeviceSettings(*control_);
        // A different device gets the checked profile loaded through the dialog's own Load Ini
        // handler, which then re-reads all sliders.
        if (control_->deviceName() != previous) {
            imageSettings_.setImagingControl(control_.get());
            imageSettings_.cmdLoadIni_Click();
        }
    }
    if (module_.AdjustWindowSize())
        FitWindowToVideo();
    RefreshImageSettings();
    if (control_->deviceValid())
        view_->setMessage(QString());
}

void frmCaptureBoardSetup::deviceLost(const QString& deviceName, const QString& reason)
{
    // The message is shown in the video view itself; the image settings dialog then refreshes its
    // flip checkbox.
    view_->setMessage(QStringLiteral("카메라 연결이 끊어졌습니다: %1\n(%2)\n\n"
                                     "카메라를 다시 연결한 뒤 \"Dvice 설정\"에서 선택하십시오.")
                          .arg(deviceName, reason));
    imageSettings_.EnableHorFlipCheckBox();
}

void frmCaptureBoardSetup::closeEvent(QCloseEvent* event)
{
    // Live video stops before the off states are reported, so listeners never see "off" while
    // frames still run.
    control_->liveStop();
    emit boardSetupOnChanged(false);
    emit liveOnChanged(false);
    QWidget::closeEvent(event);
}

} // namespace ortivue
