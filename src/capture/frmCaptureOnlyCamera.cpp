/*
 * Drives the capture window's picture sources: the camera's live video, the scanner and the
 * ORBScan import. startCamera restores the device, loads its first property set and then either
 * starts live video or, with a nonzero Open_Mode, leaves the large view in front. liveStart and
 * liveStop keep the video view, the device and any external transport in step, and both refresh
 * the image settings. Capture_Play gives the slots a frame source that waits for a newer frame on
 * each shot, then stores the device's calibrated pixel size on each slot it filled. Scan_Play uses
 * an injected scan link when one is set, and a SANE session otherwise.
 */
#include "capture/frmCaptureOnly.h"
#include "measure/DeviceCalibration.h"
#include "platform/ask/Asker.h"

#include "camera/LiveVideoView.h"
#include "camera/Module_W_IC.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"
#include "platform/scan/SaneSession.h"
#include "platform/scan/ScanError.h"
#include "platform/video/VideoControl.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "workstation/Workstation.h"

#include <QRadioButton>

namespace ortivue {

namespace {

// Used for the first shot of a press, while lastFrame is still 0; each later shot in a burst waits
// kNextFrameWaitMs.
constexpr int kFirstFrameWaitMs = 2000; // right after live video starts
constexpr int kNextFrameWaitMs = 1000;  // a camera slower than one frame a second has stalled

// The scan used when no scan link is set. A session that fails to open, or one where chooseScanner
// with an empty preference finds no scanner, gives kScanNoDataSource with no picture.
ScanResult scanWithFirstScanner()
{
    SaneSession session;
    if (!session.isOpen())
        return {kScanNoDataSource, {}};
    const QString scanner = chooseScanner(session.scanners(), QString());
    if (scanner.isEmpty())
        return {kScanNoDataSource, {}};
    return acquireScan(session, scanner);
}

} // namespace

void frmCaptureOnly::startCamera()
{
    cameraModule_->LoadDCamProp();
    if (links_.refreshImageSettings)
        links_.refreshImageSettings(*video_);
    // A failed restore ends here, so no property set is loaded and live video never starts.
    if (!cameraModule_->RestoreDeviceSettings(*video_))
        return; // no camera: the window opens without live video
    // The caption's sizes are in twips, floored at 2880 and 1440, so a video smaller than that
    // reports the floor values.
    if (cameraModule_->AdjustWindowSize() && video_->deviceValid()) {
        // The live picture keeps the large view's place; the caption tells the video size
        // until the first activation replaces it.
        setWindowTitle(QStringLiteral("w:%1 h:%2")
                           .arg(qMax(2880, pixelsToTwips(video_->videoWidth())))
                           .arg(qMax(1440, pixelsToTwips(video_->videoHeight()))));
    }
    // Property set 0 is loaded at start; Menu_BoardSet_Click loads the others.
    cameraModule_->LoadPropertyIni(*video_, 0);
    // Refreshed a second time, and only for a valid device, because the loaded property set can
    // change what the settings show.
    if (video_->deviceValid() && links_.refreshImageSettings)
        links_.refreshImageSettings(*video_);
    // A nonzero Open_Mode opens on the large view and leaves live video stopped.
    if (workstation_.globals.Open_Mode != 0) {
        videoView_->hide();
        holders_[0]->show();
    } else {
        liveStart();
    }
}

void frmCaptureOnly::liveStart()
{
    videoView_->show();
    video_->liveStart();
    // The transport mode is set only on a device that reports an external transport, and only
    // after the stream has started.
    if (video_->externalTransportAvailable())
        video_->setExternalTransportMode(VideoControl::kTransportPlay);
    if (links_.refreshImageSettings)
        links_.refreshImageSettings(*video_);
}

void frmCaptureOnly::liveStop()
{
    videoView_->hide();
    video_->liveStop();
    if (video_->externalTransportAvailable())
        video_->setExternalTransportMode(VideoControl::kTransportStop);
    if (links_.refreshImageSettings)
        links_.refreshImageSettings(*video_);
}

bool frmCaptureOnly::videoInFront() const
{
    // Visibility is asked relative to this window, so the answer holds even while the window
    // itself is hidden.
    return videoView_->isVisibleTo(this) && !holders_[0]->isVisibleTo(this);
}

void frmCaptureOnly::bringVideoToFront(bool video)
{
    // Both views share one place, so exactly one of them is shown, and that one is raised.
    videoView_->setVisible(video);
    holders_[0]->setVisible(!video);
    if (video)
        videoView_->raise();
    else
        holders_[0]->raise();
}

void frmCaptureOnly::switchZoomOff()
{
    settings_.Zoom_On = false;
    lens_->hide();
    holders_[0]->setRubberBandEnabled(false);
    holders_[0]->showWholePicture();
}

void frmCaptureOnly::Capture_Play()
{
    // The second radio button asks for a continuous burst; the first, checked at start, takes one
    // shot per press.
    const bool continuous = option2_->isChecked();
    // A burst waits for each new frame, so its slots hold distinct pictures; the first
    // frame is the newest one at the press.
    quint64 lastFrame = 0;
    // Records which slots already held a picture, so that only the slots this press fills get a
    // pixel size afterwards.
    std::array<bool, CaptureState::kSlots> filledBefore{};
    for (int slot = 0; slot < CaptureState::kSlots; ++slot)
        filledBefore[slot] = workstation_.capture.Pic_In[slot] != 0;
    // The source returns an empty Picture once live video stops. Each snap writes the new frame's
    // number into lastFrame, so the next call waits for a newer frame.
    slots_.Capture_Play(workstation_.captureOptions.Live_On != 0, continuous, [this, &lastFrame] {
        if (!video_->liveVideoRunning())
            return Picture();
        return video_->snapNextImage(lastFrame, lastFrame == 0 ? kFirstFrameWaitMs : kNextFrameWaitMs, &lastFrame);
    });
    // The frames just taken carry the camera's pixel size at their resolution, if it has one.
    for (int slot = 1; slot < CaptureState::kSlots; ++slot)
        if (!filledBefore[slot] && workstation_.capture.Pic_In[slot] != 0)
            workstation_.capture.devicePixelMm[slot] =
                DeviceCalibration::pixelMm(workstation_, video_->deviceName(), holders_[slot]->picture().size());
}

void frmCaptureOnly::Menu_DeviceCalibration_Click()
{
    const QString title = QStringLiteral("장치 기본 보정");
    const QString device = video_->deviceName();
    // The resolution stays empty unless live video is running, so calibration is offered only for
    // a running camera.
    const QSize resolution =
        video_->liveVideoRunning() ? QSize(video_->videoWidth(), video_->videoHeight()) : QSize();
    if (device.isEmpty() || resolution.isEmpty()) {
        workstation_.asker().tell(QStringLiteral("카메라 영상이 켜져 있을 때 기본 보정을 정할 수 있습니다."), title,
                                  AskIcon::Information);
        return;
    }
    // A stored size prefills the prompt to six significant digits; zero or less means nothing is
    // stored, and the field starts empty.
    const double kept = DeviceCalibration::pixelMm(workstation_, device, resolution);
    const std::optional<QString> typed = workstation_.asker().input(
        {QStringLiteral("%1 (%2x%3)의 화소 하나의 크기(mm)를 입력하세요. 비우면 기본 보정을 지웁니다.")
             .arg(device)
             .arg(resolution.width())
             .arg(resolution.height()),
         title, kept > 0 ? QString::number(kept, 'g', 6) : QString()});
    // A cancelled prompt changes nothing.
    if (!typed)
        return;
    // A blank entry removes this device's calibration at this resolution only.
    if (typed->trimmed().isEmpty()) {
        DeviceCalibration::forget(workstation_, device, resolution);
        return;
    }
    double mm = 0;
    QString problem;
    // Either step may fill problem. A parse failure stops before anything is stored, and the
    // warning shows whichever message was set.
    if (!DeviceCalibration::parseMm(*typed, mm, problem) ||
        !DeviceCalibration::setPixelMm(workstation_, device, resolution, mm, problem))
        workstation_.asker().tell(problem, title, AskIcon::Warning);
}

void frmCaptureOnly::Scan_Play()
{
    const ScanResult result = links_.scan ? links_.scan() : scanWithFirstScanner();
    // Any nonzero error is shown with its code and its DecodeError text, and nothing is stored.
    if (result.error != 0) {
        workstation_.asker().tell(
            QStringLiteral("Error '%1, %2' was generated.").arg(result.error).arg(DecodeError(result.error)));
        return;
    }
    // A scan with no error but no picture is dropped without a message.
    if (!result.picture.holdsPicture())
        return;
    // The large view shows the scan, and the slots then store the same picture.
    holders_[0]->setPicture(result.picture);
    slots_.storeScan(result.picture);
}

void frmCaptureOnly::Menu_ORBScan_Click()
{
    // The limit is read once and captured by value, so every file this import loads uses the same
    // limit.
    const qint64 memoryLimit = workstation_.pictureMemoryLimit();
    slots_.importOrbScan(workstation_.Setup(445), today(), [memoryLimit](const QString& path, Picture& out) {
        return loadPictureFileWithLimit(path, out, memoryLimit);
    });
}

} // namespace ortivue
