/*
 * Points a video control at the built-in test camera; startTestCamera also starts live video and
 * snaps once, so a frame exists before it returns.
 */
#include "TestCameraSetup.h"

#include "platform/video/TestCamera.h"
#include "platform/video/VideoControl.h"

namespace ortivue::bench {

void useTestCamera(VideoControl& control, const QString& format)
{
    control.setDeviceName(TestCameraHardware::deviceName());
    if (!format.isEmpty())
        control.setVideoFormat(format);
}

void startTestCamera(VideoControl& control, const QString& format)
{
    useTestCamera(control, format);
    control.liveStart();
    control.snapImage(); // a snap waits for the first frame
}

} // namespace ortivue::bench
