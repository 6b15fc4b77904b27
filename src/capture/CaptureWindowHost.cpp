/*
 * Owns the capture window through a guarded pointer. show() builds the window on demand from the
 * stored references and links. Because the window deletes itself when closed, the pointer turns
 * null and the next show builds a fresh one. setLinks updates both the stored links and any live
 * window.
 */
#include "capture/CaptureWindowHost.h"

namespace ortivue {

CaptureWindowHost::CaptureWindowHost(Workstation& workstation, CaptureDeviceRegistry& devices,
                                     QSettings& deviceSettings, frmCaptureOnly::Links links)
    : workstation_(workstation)
    , devices_(devices)
    , deviceSettings_(deviceSettings)
    , links_(std::move(links))
{
}

CaptureWindowHost::~CaptureWindowHost()
{
    // Once the window has closed and deleted itself, data() is null and the delete does nothing; a
    // window still open goes with the host.
    delete window_.data();
}

frmCaptureOnly& CaptureWindowHost::show()
{
    if (!window_) {
        window_ = new frmCaptureOnly(workstation_, devices_, deviceSettings_, links_);
        // The window frees itself on close, and the QPointer then reads null, which the check
        // above relies on.
        window_->setAttribute(Qt::WA_DeleteOnClose);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    return *window_;
}

void CaptureWindowHost::setLinks(frmCaptureOnly::Links links)
{
    links_ = std::move(links);
    if (window_)
        window_->setLinks(links_);
}

} // namespace ortivue
