#pragma once

#include "platform/video/CaptureDeviceRegistry.h"
#include "platform/video/TestCamera.h"

#include <QHash>
#include <memory>

namespace ortivue {

// The devices the workstation offers: the test-pattern camera, always first, then every
// V4L2 camera attached now. It also keeps each V4L2 camera's physical-units switches,
// which the driver has no place for.
class StandardDeviceRegistry : public CaptureDeviceRegistry {
public:
    enum class V4l2 { Include, Exclude };
    explicit StandardDeviceRegistry(V4l2 v4l2 = V4l2::Include);
    ~StandardDeviceRegistry() override;

    QStringList deviceNames() const override;
    std::unique_ptr<CaptureDevice> open(const QString& name, QString* error) override;

    TestCameraHardware& testCamera() { return *testCamera_; }

private:
    std::shared_ptr<TestCameraHardware> testCamera_;
    bool includeV4l2_;
    QHash<QString, std::shared_ptr<PhysicalUnits>> v4l2Units_;
};

} // namespace ortivue
