#pragma once

#include "platform/video/VideoProperty.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ortivue {

// The rules that turn what a V4L2 driver reports into the capture device's terms. They are
// plain functions so that they are tested without a camera.

// "YUYV 1280x720": the pixel format's four characters (trailing blanks dropped) and the size.
QString v4l2FormatName(quint32 fourcc, quint32 width, quint32 height);

struct V4l2FormatChoice {
    quint32 fourcc = 0;
    quint32 width = 0;
    quint32 height = 0;
    bool operator==(const V4l2FormatChoice&) const = default;
};
std::optional<V4l2FormatChoice> parseV4l2FormatName(const QString& name);

// A frame interval numerator/denominator in seconds as frames per second (1/30 gives 30).
float v4l2IntervalToRate(quint32 numerator, quint32 denominator);

// How a property is reached on a V4L2 device: its value control, and its automatic switch,
// which is either a boolean control or the exposure menu.
enum class V4l2AutoKind { None, Boolean, ExposureMenu };
struct V4l2ControlMapping {
    quint32 valueControl = 0; // 0: V4L2 has no such control
    quint32 autoControl = 0;
    V4l2AutoKind autoKind = V4l2AutoKind::None;
};
V4l2ControlMapping v4l2ControlFor(VideoProperty property);

// The exposure menu value that switches automatic exposure on or off, given the menu
// entries the driver offers. Most webcams offer only manual and aperture priority.
int v4l2ExposureMenuValue(bool automatic, const QList<int>& offeredEntries);
bool v4l2ExposureMenuIsAutomatic(int menuValue);

// A device's name for the lists: the driver's card name, numbered when the same card
// is attached twice ("USB Camera", "USB Camera #2").
QString v4l2UniqueDeviceName(const QString& cardName, const QStringList& namesSoFar);

// Whether the capability flags describe a device that captures video (not metadata only).
bool v4l2CanCapture(quint32 capabilities, quint32 deviceCapabilities);

} // namespace ortivue
