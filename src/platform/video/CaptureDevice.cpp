/*
 * Defines the out-of-line defaulted virtual destructors of both interfaces.
 */
#include "platform/video/CaptureDevice.h"

namespace ortivue {

FrameSink::~FrameSink() = default;
CaptureDevice::~CaptureDevice() = default;

} // namespace ortivue
