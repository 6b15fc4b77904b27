#pragma once

#include "platform/video/CaptureDevice.h"

#include <memory>

namespace ortivue {

struct V4l2DeviceNode {
    QString name; // unique display name
    QString path; // /dev/videoN
};

// The capture nodes attached now, in node order.
QList<V4l2DeviceNode> attachedV4l2Devices();

// Opens a V4L2 camera through libv4l2, which converts MJPEG and YUYV to RGB for us.
// The physical-units switches live outside the device so they outlast re-opening it.
std::unique_ptr<CaptureDevice> openV4l2Device(const V4l2DeviceNode& node,
                                              std::shared_ptr<PhysicalUnits> units, QString* error);

} // namespace ortivue
