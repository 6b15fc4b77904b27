#pragma once

#include "platform/video/CaptureDevice.h"

#include <array>
#include <memory>
#include <mutex>

namespace ortivue {

// The built-in test-pattern camera: simulated hardware that keeps its settings while it
// is closed and re-opened, as a real camera's driver does, and that can be unplugged and
// plugged in again. Every opening shares the one set of settings.
class TestCameraHardware : public std::enable_shared_from_this<TestCameraHardware> {
public:
    static QString deviceName();

    struct Settings {
        QString norm;
        QString format;
        QString channel;
        float frameRate = 30.0f;
        // Exposure is kept in 100 us ticks whatever the units; the rest as the device shows them.
        std::array<int, kVideoPropertyCount> values{};
        std::array<bool, kVideoPropertyCount> autos{};
        int red = 128;
        int blue = 128;
        bool whiteBalanceAuto = false;
        bool flip = false;
        PhysicalUnits units;
    };

    // What the camera offers, read when it is opened. The shipped camera offers everything;
    // tests narrow it down to stand for simpler cameras.
    struct Capabilities {
        std::array<bool, kVideoPropertyCount> available;
        std::array<bool, kVideoPropertyCount> autoAvailable;
        bool whiteBalance = true;
        bool whiteBalanceAuto = true;
        bool flip = true;
        bool frameRates = true;
        bool normsAndChannels = true;
        Capabilities()
        {
            available.fill(true);
            autoAvailable.fill(true);
        }
    };

    TestCameraHardware();

    Capabilities capabilities() const;
    void setCapabilities(const Capabilities& capabilities);

    Settings settings() const;
    template <typename Change> void change(Change&& change)
    {
        std::lock_guard lock(mutex_);
        change(settings_);
    }

    bool plugged() const;
    void unplug();
    void plugIn();

    std::unique_ptr<CaptureDevice> open();

private:
    mutable std::mutex mutex_;
    Settings settings_;
    Capabilities capabilities_;
    bool plugged_ = true;
};

} // namespace ortivue
