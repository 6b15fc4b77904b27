#pragma once

#include <QString>

namespace ortivue {
class VideoControl;
}

namespace ortivue::bench {

// Points a control at the built-in test camera, in `format` when one is given.
void useTestCamera(VideoControl& control, const QString& format = QString());

// The same, then starts live video and waits for the first whole frame.
void startTestCamera(VideoControl& control, const QString& format);

} // namespace ortivue::bench
