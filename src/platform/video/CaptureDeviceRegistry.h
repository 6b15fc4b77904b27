#pragma once

#include "platform/video/CaptureDevice.h"

#include <QStringList>
#include <memory>

namespace ortivue {

// Lists the capture devices attached now and opens one by name.
class CaptureDeviceRegistry {
public:
    virtual ~CaptureDeviceRegistry();
    virtual QStringList deviceNames() const = 0;
    // The opened device, or nothing with the reason in *error.
    virtual std::unique_ptr<CaptureDevice> open(const QString& name, QString* error) = 0;
};

} // namespace ortivue
