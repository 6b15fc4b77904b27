#pragma once

#include "capture/frmCaptureOnly.h"

#include <QPointer>
#include <memory>

class QSettings;

namespace ortivue {

class CaptureDeviceRegistry;
class Workstation;

// Keeps the one capture window of the program: made when it is first shown, gone when
// it is closed (its lasting state is in the workstation's records), made again by the
// next show. The links reach every window made.
class CaptureWindowHost {
public:
    CaptureWindowHost(Workstation& workstation, CaptureDeviceRegistry& devices, QSettings& deviceSettings,
                      frmCaptureOnly::Links links = {});
    ~CaptureWindowHost();

    // Shows the window (loading it when needed) in the mode of Open_Mode, with the focus.
    frmCaptureOnly& show();
    // The window while it is loaded; null otherwise.
    frmCaptureOnly* window() const { return window_; }
    // New links, for the window shown now and those to come (a dialog that lands later).
    void setLinks(frmCaptureOnly::Links links);

private:
    Workstation& workstation_;
    CaptureDeviceRegistry& devices_;
    QSettings& deviceSettings_;
    frmCaptureOnly::Links links_;
    QPointer<frmCaptureOnly> window_;
};

} // namespace ortivue
