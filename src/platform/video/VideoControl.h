#pragma once

#include "platform/picture/Picture.h"
#include "platform/video/CaptureDevice.h"
#include "platform/video/CaptureDeviceRegistry.h"
#include "platform/video/NamedCollection.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace ortivue {

// The video control a window holds: it opens one capture device of the registry by name,
// passes the device's facets through, keeps the newest whole frame and tells the
// user-interface thread when a frame has arrived or the device went away.
// Frames are produced on the device's thread; every other call belongs to the thread that
// owns this object. A failed call returns false and leaves its reason in lastError().
class VideoControl : public QObject, private FrameSink {
    Q_OBJECT
public:
    explicit VideoControl(CaptureDeviceRegistry& registry, QObject* parent = nullptr);
    ~VideoControl() override;

    NamedCollection devices() const;
    QString deviceName() const;
    // An empty name closes the device.
    bool setDeviceName(const QString& name);
    bool deviceValid() const { return device_ != nullptr; }

    NamedCollection videoNorms() const;
    bool videoNormAvailable() const { return videoNorms().count() > 0; }
    QString videoNorm() const;
    bool setVideoNorm(const QString& norm);

    NamedCollection videoFormats() const;
    QString videoFormat() const;
    bool setVideoFormat(const QString& format);

    NamedCollection inputChannels() const;
    bool inputChannelAvailable() const { return inputChannels().count() > 0; }
    QString inputChannel() const;
    bool setInputChannel(const QString& channel);

    bool liveStart();
    void liveStop();
    bool liveVideoRunning() const;

    // The newest whole frame, at once. Right after liveStart, before the first frame has
    // arrived, it waits up to firstFrameWaitMs for it. Empty when live video is not running.
    Picture snapImage(int firstFrameWaitMs = 2000);
    // A frame newer than frame number `after` (0: the newest, as snapImage), waiting up to
    // waitMs for the device to deliver it; `taken` gets its number. Empty when live video
    // is not running, the device went away, or no newer frame came in time.
    Picture snapNextImage(quint64 after, int waitMs, quint64* taken = nullptr);
    // The newest frame for display, also after live video stopped.
    QImage latestFrame() const;

    int videoWidth() const;
    int videoHeight() const;

    float frameRate() const;
    bool setFrameRate(float rate);
    QList<float> frameRates() const;

    bool propertyAvailable(VideoProperty property) const;
    bool propertyAutoAvailable(VideoProperty property) const;
    PropertyRange propertyRange(VideoProperty property) const;
    int propertyDefault(VideoProperty property) const;
    int propertyValue(VideoProperty property) const;
    bool setPropertyValue(VideoProperty property, int value);
    bool propertyAuto(VideoProperty property) const;
    bool setPropertyAuto(VideoProperty property, bool on);

    bool whiteBalanceAvailable(WhiteBalanceComponent component) const;
    PropertyRange whiteBalanceRange(WhiteBalanceComponent component) const;
    int whiteBalanceDefault(WhiteBalanceComponent component) const;
    int whiteBalanceValue(WhiteBalanceComponent component) const;
    bool setWhiteBalanceValue(WhiteBalanceComponent component, int value);
    bool whiteBalanceAutoAvailable() const;
    bool whiteBalanceAuto() const;
    bool setWhiteBalanceAuto(bool on);
    bool startOnePushWhiteBalance();

    bool flipAvailable() const;
    bool flip() const;
    bool setFlip(bool on);

    // Nothing when no device is open.
    std::optional<PhysicalUnits> physicalUnits() const;
    bool setPhysicalUnits(PhysicalUnits units);

    // These cameras never have a tape deck; the DirectShow mode numbers stay for callers.
    static constexpr int kTransportPlay = 4296;
    static constexpr int kTransportStop = 4297;
    bool externalTransportAvailable() const { return false; }
    bool setExternalTransportMode(int) { return fail(QStringLiteral("No external transport")); }

    QString lastError() const { return lastError_; }

signals:
    // A new frame is waiting; several frames may have come since the last signal.
    void frameReady();
    void liveStateChanged(bool running);
    void deviceChanged();
    // The open device went away while in use; it is closed now.
    void deviceLost(const QString& deviceName, const QString& reason);

private:
    void frameProduced(QImage frame) override;
    void deviceGone(const QString& reason) override;
    void handleLoss(quint64 generation, const QString& reason);
    bool fail(const QString& text);
    bool check(bool ok);
    bool needDevice();
    void closeDevice();

    CaptureDeviceRegistry& registry_;
    std::unique_ptr<CaptureDevice> device_;
    QString lastError_;

    mutable std::mutex frameMutex_;
    std::condition_variable frameArrived_;
    QImage newestFrame_;
    quint64 framesSinceStart_ = 0;
    bool deviceGone_ = false; // ends every wait for a frame at once
    std::atomic<bool> notificationPending_ = false;
    std::atomic<quint64> generation_ = 0;
};

} // namespace ortivue
