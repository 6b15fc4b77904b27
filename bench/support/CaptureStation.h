#pragma once

#include "camera/Module_W_IC.h"
#include "capture/frmCaptureOnly.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "platform/video/VideoControl.h"
#include "support/ExposedWindow.h"
#include "support/TestCameraSetup.h"
#include "workstation/Workstation.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace ortivue::bench {

// A workstation in a folder of its own with its capture window shown and exposed. With a
// camera format the window runs on the test camera in that format, its first frame in.
// Header only: the support library itself stays free of widgets.
struct CaptureStation {
    QTemporaryDir folder;
    ScriptedAsker asker;
    Workstation workstation{folder.path(), asker};
    StandardDeviceRegistry devices{StandardDeviceRegistry::V4l2::Exclude};
    QSettings deviceSettings{folder.filePath(QStringLiteral("device.ini")), QSettings::IniFormat};
    std::unique_ptr<frmCaptureOnly> window;

    explicit CaptureStation(const QString& cameraFormat = QString())
    {
        if (!cameraFormat.isEmpty()) {
            VideoControl control(devices);
            useTestCamera(control, cameraFormat);
            Module_W_IC(folder.path(), deviceSettings, asker).SaveDeviceSettings(control);
        }
        window = std::make_unique<frmCaptureOnly>(workstation, devices, deviceSettings, frmCaptureOnly::Links{});
        showExposed(*window);
        if (!cameraFormat.isEmpty())
            window->ICImagingControl1().snapImage();
    }
};

} // namespace ortivue::bench
