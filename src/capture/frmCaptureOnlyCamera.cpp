#include "capture/frmCaptureOnly.h"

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

constexpr int kFirstFrameWaitMs = 2000; // right after live video starts
constexpr int kNextFrameWaitMs = 1000;  // a camera slower than one frame a second has stalled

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
    if (!cameraModule_->RestoreDeviceSettings(*video_))
        return; // no camera: the window opens without live video
    if (cameraModule_->AdjustWindowSize() && video_->deviceValid()) {
        // The live picture keeps the large view's place; the caption tells the video size
        // until the first activation replaces it.
        setWindowTitle(QStringLiteral("w:%1 h:%2")
                           .arg(qMax(2880, pixelsToTwips(video_->videoWidth())))
                           .arg(qMax(1440, pixelsToTwips(video_->videoHeight()))));
    }
    cameraModule_->LoadPropertyIni(*video_, 0);
    if (video_->deviceValid() && links_.refreshImageSettings)
        links_.refreshImageSettings(*video_);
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
    return videoView_->isVisibleTo(this) && !holders_[0]->isVisibleTo(this);
}

void frmCaptureOnly::bringVideoToFront(bool video)
{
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
    const bool continuous = option2_->isChecked();
    // A burst waits for each new frame, so its slots hold distinct pictures; the first
    // frame is the newest one at the press.
    quint64 lastFrame = 0;
    slots_.Capture_Play(workstation_.captureOptions.Live_On != 0, continuous, [this, &lastFrame] {
        if (!video_->liveVideoRunning())
            return Picture();
        return video_->snapNextImage(lastFrame, lastFrame == 0 ? kFirstFrameWaitMs : kNextFrameWaitMs, &lastFrame);
    });
}

void frmCaptureOnly::Scan_Play()
{
    const ScanResult result = links_.scan ? links_.scan() : scanWithFirstScanner();
    if (result.error != 0) {
        workstation_.asker().tell(
            QStringLiteral("Error '%1, %2' was generated.").arg(result.error).arg(DecodeError(result.error)));
        return;
    }
    if (!result.picture.holdsPicture())
        return;
    holders_[0]->setPicture(result.picture);
    slots_.storeScan(result.picture);
}

void frmCaptureOnly::Menu_ORBScan_Click()
{
    const qint64 memoryLimit = workstation_.pictureMemoryLimit();
    slots_.importOrbScan(workstation_.Setup(445), today(), [memoryLimit](const QString& path, Picture& out) {
        return loadPictureFileWithLimit(path, out, memoryLimit);
    });
}

} // namespace ortivue
