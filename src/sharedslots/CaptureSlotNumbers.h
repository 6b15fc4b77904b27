#pragma once

namespace ortivue {

// The capture window's holders: 0 is the large view, 1 to 8 take new pictures, 9 to 20
// hold reference pictures.
struct CaptureSlotNumbers {
    static constexpr int kLargeView = 0;
    static constexpr int kFirstCapture = 1;
    static constexpr int kLastCapture = 8;
    static constexpr int kLastSlot = 20;
};

} // namespace ortivue
