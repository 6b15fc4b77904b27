/*
 * Simulates a camera whose settings live in one TestCameraHardware, guarded by its mutex and
 * shared through a shared_ptr by every TestCameraDevice opened from it. A device copies the
 * capabilities and physical units when it is constructed, checks that the hardware is plugged in
 * on each setter, validates the value, and writes it through change(). start() runs a frame thread
 * that re-reads the settings for every frame, turns them into PatternAdjustments and hands the
 * rendered pattern to the sink at the chosen frame rate. The thread ends on stop(), or on
 * unplugging, where it reports deviceGone to the sink.
 */
#include "platform/video/TestCamera.h"

#include "platform/video/ExposureUnits.h"
#include "platform/video/TestPatternRenderer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

namespace ortivue {

namespace {

// Range and default of one property in the units shown when physical units are off; kLimits is
// indexed by propertyIndex, so its rows must follow that index order.
struct PropertyLimits {
    int minimum;
    int maximum;
    int defaultValue;
};

// Each property has its own range and default so that a mix-up between two of them shows.
constexpr std::array<PropertyLimits, kVideoPropertyCount> kLimits = {{
    {-64, 64, 0},        // brightness
    {0, 100, 50},        // contrast
    {0, 200, 100},       // saturation
    {-180, 180, 0},      // hue
    {0, 2, 1},           // backlight compensation
    {1, 10000, 312},     // exposure in ticks of 100 us
    {0, 255, 32},        // gain
    {72, 500, 100},      // gamma
    {0, 15, 7},          // sharpness
    {0, 250, 100},       // focus
    {10, 160, 28},       // iris in tenths of an f-number
    {100, 500, 100},     // zoom
    {-36000, 36000, 0},  // pan
    {-36000, 36000, 0},  // tilt
    {-180, 180, 0},      // roll
    {0, 1, 1},           // colour enable
    {2800, 6500, 4600},  // white balance temperature
}};

// Exposure range and default shown when physical units are on, in log2 seconds: -13 is about 1
// tick and 0 is 10000 ticks, and -5 lies next to the 312-tick default in kLimits.
constexpr PropertyRange kExposureLog2Range{-13, 0};
constexpr int kExposureLog2Default = -5;
constexpr PropertyRange kWhiteBalanceComponentRange{0, 255};
constexpr int kWhiteBalanceComponentDefault = 128;
// Where a one-push white balance settles on the test pattern.
constexpr int kOnePushRed = 141;
constexpr int kOnePushBlue = 117;

// Lists the test camera offers. The position of the channel in kChannels also picks the picture:
// index 0 draws colour bars, any other index the grid.
const QStringList kNorms = {QStringLiteral("NTSC_M"), QStringLiteral("PAL_B")};
const QStringList kChannels = {QStringLiteral("Composite"), QStringLiteral("S-Video")};
const QStringList kFormats = {QStringLiteral("RGB24 160x120"), QStringLiteral("RGB24 320x240"),
                              QStringLiteral("RGB24 640x480"), QStringLiteral("RGB24 1280x720")};
const QList<float> kFrameRates = {30.0f, 15.0f, 7.5f};

// Takes the text after the first space and splits it at 'x', so "RGB24 640x480" gives 640x480;
// anything without exactly two parts there gives an invalid QSize.
QSize sizeOfFormat(const QString& format)
{
    const auto dims = format.section(QLatin1Char(' '), 1).split(QLatin1Char('x'));
    if (dims.size() != 2)
        return {};
    return QSize(dims[0].toInt(), dims[1].toInt());
}

// Turns stored settings into renderer factors. An automatic property contributes its kLimits
// default rather than its stored value. Scales are chosen so each default gives a neutral factor:
// contrast 50 and saturation 100 give 1.0, gain 32 gives 1.0 with each further 128 adding 1.0, and
// gamma 100 gives 1.0.
PatternAdjustments adjustmentsFor(const TestCameraHardware::Settings& s)
{
    const auto effective = [&s](VideoProperty p) {
        const int i = propertyIndex(p);
        return s.autos[i] ? kLimits[i].defaultValue : s.values[i];
    };
    PatternAdjustments a;
    a.brightness = effective(VideoProperty::Brightness);
    a.contrast = effective(VideoProperty::Contrast) / 50.0;
    // Colour disabled forces grey whatever the saturation says.
    a.saturation = effective(VideoProperty::ColorEnable) == 0 ? 0.0
                                                              : effective(VideoProperty::Saturation) / 100.0;
    a.gain = 1.0 + (effective(VideoProperty::Gain) - 32) / 128.0;
    a.gamma = effective(VideoProperty::Gamma) / 100.0;
    // Exposure is counted in stops from the -5 default and limited to two stops each way, so the
    // factor runs from 0.25 to 4; for example 1250 ticks is log2(0.125) = -3, two stops over,
    // giving 4.
    const int stops = exposureLog2SecondsFromTicks(effective(VideoProperty::Exposure)) - kExposureLog2Default;
    a.exposure = std::ldexp(1.0, std::clamp(stops, -2, 2));
    // With automatic white balance the one-push factors are used whatever red and blue hold; 128
    // is the neutral value.
    a.red = (s.whiteBalanceAuto ? kOnePushRed : s.red) / 128.0;
    a.blue = (s.whiteBalanceAuto ? kOnePushBlue : s.blue) / 128.0;
    a.flip = s.flip;
    return a;
}

// One opening of the shared hardware. Capabilities and the units used to convert exposure are
// copied at construction, so setCapabilities or setPhysicalUnits change what a later opening
// offers; physicalUnits() reads the stored value and so shows a change at once.
class TestCameraDevice final : public CaptureDevice {
public:
    explicit TestCameraDevice(std::shared_ptr<TestCameraHardware> hardware)
        : hardware_(std::move(hardware))
        , unitsInEffect_(hardware_->settings().units)
        , offers_(hardware_->capabilities())
    {
    }
    ~TestCameraDevice() override { stop(); }

    QString name() const override { return TestCameraHardware::deviceName(); }

    QStringList norms() const override { return offers_.normsAndChannels ? kNorms : QStringList(); }
    QString norm() const override { return hardware_->settings().norm; }
    // When norms are not offered the checked list is empty, so every norm is refused.
    bool setNorm(const QString& norm) override
    {
        return setListed(norms(), norm, "Video norm", [&](auto& s) { s.norm = norm; });
    }

    QStringList formats() const override { return kFormats; }
    QString format() const override { return hardware_->settings().format; }
    bool setFormat(const QString& format) override
    {
        // Sink and running state are read before stop() so that a running capture restarts on the
        // same sink in the new format; an unknown format is refused before anything is stopped.
        FrameSink* sink = sink_;
        const bool wasRunning = running();
        if (!kFormats.contains(format))
            return fail(QStringLiteral("Video format not supported: ") + format);
        if (wasRunning)
            stop();
        // If the camera was unplugged meanwhile, this fails and capture stays stopped.
        if (!setListed(kFormats, format, "Video format", [&](auto& s) { s.format = format; }))
            return false;
        return wasRunning ? start(sink) : true;
    }
    QSize videoSize() const override { return sizeOfFormat(format()); }

    QStringList channels() const override { return offers_.normsAndChannels ? kChannels : QStringList(); }
    QString channel() const override { return hardware_->settings().channel; }
    bool setChannel(const QString& channel) override
    {
        return setListed(channels(), channel, "Input channel", [&](auto& s) { s.channel = channel; });
    }

    QList<float> frameRates() const override { return offers_.frameRates ? kFrameRates : QList<float>(); }
    float frameRate() const override { return hardware_->settings().frameRate; }
    bool setFrameRate(float rate) override
    {
        if (!attached())
            return false;
        // Exact float comparison holds because the offered rates 30, 15 and 7.5 are exact in float
        // and callers pick from frameRates().
        if (!frameRates().contains(rate))
            return fail(QStringLiteral("Frame rate not supported"));
        hardware_->change([&](auto& s) { s.frameRate = rate; });
        return true;
    }

    // While running, a second start keeps the first sink. running_ is set before the thread exists
    // so running() is true as soon as this returns.
    bool start(FrameSink* sink) override
    {
        if (!attached())
            return false;
        if (running())
            return true;
        sink_ = sink;
        stopRequested_ = false;
        running_ = true;
        thread_ = std::thread([this, sink] { produce(sink); });
        return true;
    }
    // stopRequested_ is written under runMutex_ so the frame thread cannot miss it between testing
    // the predicate and starting to wait; the notify cuts short a wait that can last one frame
    // interval. Calling it when not running only sets the flag.
    void stop() override
    {
        {
            std::lock_guard lock(runMutex_);
            stopRequested_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        running_ = false;
    }
    bool running() const override { return running_; }

    bool propertyAvailable(VideoProperty p) const override { return offers_.available[propertyIndex(p)]; }
    bool propertyAutoAvailable(VideoProperty p) const override
    {
        return offers_.available[propertyIndex(p)] && offers_.autoAvailable[propertyIndex(p)];
    }
    // Exposure shows the log2-seconds range when physical units were on at opening; every other
    // value comes from kLimits without consulting availability.
    PropertyRange propertyRange(VideoProperty p) const override
    {
        if (p == VideoProperty::Exposure && unitsInEffect_.exposure)
            return kExposureLog2Range;
        const auto& limits = kLimits[propertyIndex(p)];
        return {limits.minimum, limits.maximum};
    }
    int propertyDefault(VideoProperty p) const override
    {
        if (p == VideoProperty::Exposure && unitsInEffect_.exposure)
            return kExposureLog2Default;
        return kLimits[propertyIndex(p)].defaultValue;
    }
    // Exposure is stored as ticks, so it is converted on the way out; 312 stored ticks read as -5.
    int propertyValue(VideoProperty p) const override
    {
        const int stored = hardware_->settings().values[propertyIndex(p)];
        if (p == VideoProperty::Exposure && unitsInEffect_.exposure)
            return exposureLog2SecondsFromTicks(stored);
        return stored;
    }
    // The value is checked against the range in the units shown and only then converted, so -3
    // with physical units on is stored as 1250 ticks. The auto flag is left as it is; while it is
    // on, the renderer keeps using the default.
    bool setPropertyValue(VideoProperty p, int value) override
    {
        if (!attached())
            return false;
        if (!propertyAvailable(p))
            return fail(QStringLiteral("Property not available"));
        const PropertyRange range = propertyRange(p);
        if (value < range.minimum || value > range.maximum)
            return fail(QStringLiteral("Value out of range"));
        const int stored = (p == VideoProperty::Exposure && unitsInEffect_.exposure)
                               ? exposureTicksFromLog2Seconds(value)
                               : value;
        hardware_->change([&](auto& s) { s.values[propertyIndex(p)] = stored; });
        return true;
    }
    bool propertyAuto(VideoProperty p) const override { return hardware_->settings().autos[propertyIndex(p)]; }
    bool setPropertyAuto(VideoProperty p, bool on) override
    {
        if (!attached())
            return false;
        if (!propertyAutoAvailable(p))
            return fail(QStringLiteral("Automatic mode not available"));
        hardware_->change([&](auto& s) { s.autos[propertyIndex(p)] = on; });
        return true;
    }

    bool whiteBalanceAvailable(WhiteBalanceComponent) const override { return offers_.whiteBalance; }
    PropertyRange whiteBalanceRange(WhiteBalanceComponent) const override { return kWhiteBalanceComponentRange; }
    int whiteBalanceDefault(WhiteBalanceComponent) const override { return kWhiteBalanceComponentDefault; }
    int whiteBalanceValue(WhiteBalanceComponent c) const override
    {
        const auto s = hardware_->settings();
        return c == WhiteBalanceComponent::Red ? s.red : s.blue;
    }
    // Writes red or blue without touching the automatic mode; while that mode is on, the picture
    // keeps the one-push factors.
    bool setWhiteBalanceValue(WhiteBalanceComponent c, int value) override
    {
        if (!attached())
            return false;
        if (value < kWhiteBalanceComponentRange.minimum || value > kWhiteBalanceComponentRange.maximum)
            return fail(QStringLiteral("Value out of range"));
        hardware_->change([&](auto& s) { (c == WhiteBalanceComponent::Red ? s.red : s.blue) = value; });
        return true;
    }
    // Automatic white balance comes with red and blue balance, or with a colour temperature.
    bool whiteBalanceAutoAvailable() const override
    {
        return offers_.whiteBalanceAuto && (offers_.whiteBalance || propertyAvailable(VideoProperty::WhiteBalance));
    }
    bool whiteBalanceAuto() const override { return hardware_->settings().whiteBalanceAuto; }
    // Switching on also stores the one-push values, so whiteBalanceValue reports where the balance
    // settled; switching off keeps them as the manual starting point.
    bool setWhiteBalanceAuto(bool on) override
    {
        if (!attached())
            return false;
        hardware_->change([&](auto& s) {
            s.whiteBalanceAuto = on;
            if (on) {
                s.red = kOnePushRed;
                s.blue = kOnePushBlue;
            }
        });
        return true;
    }
    // Sets the one-push values once and leaves automatic white balance as it was.
    bool startOnePushWhiteBalance() override
    {
        if (!attached())
            return false;
        hardware_->change([](auto& s) {
            s.red = kOnePushRed;
            s.blue = kOnePushBlue;
        });
        return true;
    }

    bool flipAvailable() const override { return offers_.flip; }
    bool flip() const override { return hardware_->settings().flip; }
    bool setFlip(bool on) override
    {
        if (!attached())
            return false;
        hardware_->change([&](auto& s) { s.flip = on; });
        return true;
    }

    PhysicalUnits physicalUnits() const override { return hardware_->settings().units; }
    // Stored in the hardware so it survives closing; this opening keeps converting with
    // unitsInEffect_.
    bool setPhysicalUnits(PhysicalUnits units) override
    {
        if (!attached())
            return false;
        hardware_->change([&](auto& s) { s.units = units; });
        return true;
    }

private:
    // When unplugged, returns the result of fail() with the message.
    bool attached() const
    {
        return hardware_->plugged() ? true : fail(QStringLiteral("The device is not attached"));
    }

    // Shared path for norm, format and channel: plugged-in check, membership in the offered list,
    // then the change under the hardware mutex.
    template <typename Apply>
    bool setListed(const QStringList& list, const QString& value, const char* what, Apply&& apply)
    {
        if (!attached())
            return false;
        if (!list.contains(value))
            return fail(QString::fromLatin1(what) + QStringLiteral(" not supported: ") + value);
        hardware_->change(apply);
        return true;
    }

    // Runs on the frame thread. Each pass waits until the next frame time and leaves at once if a
    // stop was requested. Settings are re-read per frame, so changes show from the next frame.
    void produce(FrameSink* sink)
    {
        using Clock = std::chrono::steady_clock;
        auto next = Clock::now();
        while (true) {
            {
                std::unique_lock lock(runMutex_);
                if (wake_.wait_until(lock, next, [this] { return stopRequested_; }))
                    return;
            }
            // On unplugging, the thread ends by itself and tells the sink; the std::thread stays
            // joinable until stop() joins it.
            if (!hardware_->plugged()) {
                running_ = false;
                sink->deviceGone(QStringLiteral("The device is not attached"));
                return;
            }
            const auto s = hardware_->settings();
            // A channel not in kChannels gives -1, which std::max turns into 0, the colour bars.
            const int channelIndex = static_cast<int>(kChannels.indexOf(s.channel));
            // frameNumber_ counts only rendered frames and carries on across stop and start within
            // one opening.
            sink->frameProduced(renderTestPattern(sizeOfFormat(s.format), frameNumber_++, QTime::currentTime(),
                                                  std::max(0, channelIndex), adjustmentsFor(s)));
            // The rate is floored at 0.1 so the interval is at most 10 s; 7.5 frames per second
            // gives about 133 ms.
            const auto interval = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / std::max(0.1f, s.frameRate)));
            // Each frame is scheduled one interval after the last but never before now, so after a
            // slow frame the next is due at once instead of a burst catching up.
            next = std::max(next + interval, Clock::now());
        }
    }

    std::shared_ptr<TestCameraHardware> hardware_;
    PhysicalUnits unitsInEffect_;
    TestCameraHardware::Capabilities offers_;
    FrameSink* sink_ = nullptr;
    std::thread thread_;
    std::mutex runMutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    // Atomic because the frame thread clears it on unplugging while other threads read running().
    std::atomic<bool> running_ = false;
    qint64 frameNumber_ = 0;
};

} // namespace

QString TestCameraHardware::deviceName()
{
    return QStringLiteral("Ortivue Test Camera");
}

// Defaults: first norm and channel, 640x480, kLimits values, and automatic exposure, which makes
// the picture use the default exposure until automatic mode is switched off.
TestCameraHardware::TestCameraHardware()
{
    settings_.norm = kNorms.first();
    settings_.format = QStringLiteral("RGB24 640x480");
    settings_.channel = kChannels.first();
    for (int i = 0; i < kVideoPropertyCount; ++i)
        settings_.values[i] = kLimits[i].defaultValue;
    settings_.autos[propertyIndex(VideoProperty::Exposure)] = true;
}

TestCameraHardware::Capabilities TestCameraHardware::capabilities() const
{
    std::lock_guard lock(mutex_);
    return capabilities_;
}

void TestCameraHardware::setCapabilities(const Capabilities& capabilities)
{
    std::lock_guard lock(mutex_);
    capabilities_ = capabilities;
}

// Returns a copy taken under the lock, so callers read one consistent set without holding the
// mutex.
TestCameraHardware::Settings TestCameraHardware::settings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

bool TestCameraHardware::plugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

// Setters on existing openings fail from now on, and a running frame thread notices at its next
// frame time and reports deviceGone.
void TestCameraHardware::unplug()
{
    std::lock_guard lock(mutex_);
    plugged_ = false;
}

void TestCameraHardware::plugIn()
{
    std::lock_guard lock(mutex_);
    plugged_ = true;
}

// Needs the hardware to be owned by a shared_ptr for shared_from_this(); every opening shares it.
// Gives null while unplugged.
std::unique_ptr<CaptureDevice> TestCameraHardware::open()
{
    if (!plugged())
        return nullptr;
    return std::make_unique<TestCameraDevice>(shared_from_this());
}

} // namespace ortivue
