/*
 * Builds the device list from the test camera, while it is plugged in, and, when enabled, from the
 * V4L2 nodes attached now. open() matches a name in the same order and otherwise reports the name
 * as not found.
 */
#include "platform/video/StandardDeviceRegistry.h"

#include "platform/video/V4l2Device.h"

namespace ortivue {

CaptureDeviceRegistry::~CaptureDeviceRegistry() = default;

StandardDeviceRegistry::StandardDeviceRegistry(V4l2 v4l2)
    : testCamera_(std::make_shared<TestCameraHardware>())
    , includeV4l2_(v4l2 == V4l2::Include)
{
}

StandardDeviceRegistry::~StandardDeviceRegistry() = default;

QStringList StandardDeviceRegistry::deviceNames() const
{
    QStringList names;
    if (testCamera_->plugged())
        names << TestCameraHardware::deviceName();
    if (includeV4l2_)
        for (const auto& node : attachedV4l2Devices())
            names << node.name;
    return names;
}

std::unique_ptr<CaptureDevice> StandardDeviceRegistry::open(const QString& name, QString* error)
{
    // The test camera is checked first, so it wins if a V4L2 camera reports the same name.
    if (name == TestCameraHardware::deviceName() && testCamera_->plugged())
        return testCamera_->open();
    if (includeV4l2_) {
        for (const auto& node : attachedV4l2Devices()) {
            if (node.name != name)
                continue;
            // operator[] creates an empty entry on first use; the same shared units then go to
            // every later opening under this name, so switches set on one opening reach the next.
            auto& units = v4l2Units_[name];
            if (!units)
                units = std::make_shared<PhysicalUnits>();
            return openV4l2Device(node, units, error);
        }
    }
    if (error)
        *error = QStringLiteral("Device not found: ") + name;
    return nullptr;
}

} // namespace ortivue
