/*
 * Holds at most one open capture device, opened by name through the registry, and forwards the
 * norm, format, channel, rate, property, white-balance, flip and physical-unit calls to it. While
 * live, the device calls frameProduced and deviceGone on its own thread. The newest frame and a
 * frame counter are kept under frameMutex_, and a condition variable wakes snapNextImage waiters,
 * while user-interface signals are queued to this object's thread. generation_ grows at each
 * close, so a queued loss notice for an earlier device is ignored. Setters return false and store
 * a message in lastError_ when no device is open or the device refuses.
 */
#include "platform/video/VideoControl.h"

#include <QMetaObject>
#include <chrono>

namespace ortivue {

namespace {
const QString kNoDevice = QStringLiteral("No video capture device is open");
}

VideoControl::VideoControl(CaptureDeviceRegistry& registry, QObject* parent)
    : QObject(parent)
    , registry_(registry)
{
}

VideoControl::~VideoControl()
{
    // The device was started with this object as its receiver, so it is stopped before the object
    // and its mutex are destroyed.
    closeDevice();
}

NamedCollection VideoControl::devices() const
{
    return NamedCollection(registry_.deviceNames());
}

QString VideoControl::deviceName() const
{
    return device_ ? device_->name() : QString();
}

bool VideoControl::setDeviceName(const QString& name)
{
    // Read before closing, so clearing the name while no device is open emits nothing.
    const bool hadDevice = deviceValid();
    closeDevice();
    if (name.isEmpty()) {
        if (hadDevice)
            emit deviceChanged();
        return true;
    }
    QString error;
    // The old device is already closed, so deviceChanged is emitted whether or not the new one
    // opened.
    device_ = registry_.open(name, &error);
    emit deviceChanged();
    if (!device_)
        return fail(error.isEmpty() ? QStringLiteral("Device not found: ") + name : error);
    return true;
}

void VideoControl::closeDevice()
{
    if (!device_)
        return;
    // Read before stop, so liveStateChanged(false) is only emitted when streaming actually ended.
    const bool wasRunning = device_->running();
    device_->stop();
    device_.reset();
    // Invalidates any handleLoss notice already queued for this device.
    ++generation_;
    if (wasRunning)
        emit liveStateChanged(false);
}

NamedCollection VideoControl::videoNorms() const
{
    return NamedCollection(device_ ? device_->norms() : QStringList());
}

QString VideoControl::videoNorm() const
{
    return device_ ? device_->norm() : QString();
}

bool VideoControl::setVideoNorm(const QString& norm)
{
    return needDevice() && check(device_->setNorm(norm));
}

NamedCollection VideoControl::videoFormats() const
{
    return NamedCollection(device_ ? device_->formats() : QStringList());
}

QString VideoControl::videoFormat() const
{
    return device_ ? device_->format() : QString();
}

bool VideoControl::setVideoFormat(const QString& format)
{
    return needDevice() && check(device_->setFormat(format));
}

NamedCollection VideoControl::inputChannels() const
{
    return NamedCollection(device_ ? device_->channels() : QStringList());
}

QString VideoControl::inputChannel() const
{
    return device_ ? device_->channel() : QString();
}

bool VideoControl::setInputChannel(const QString& channel)
{
    return needDevice() && check(device_->setChannel(channel));
}

bool VideoControl::liveStart()
{
    if (!needDevice())
        return false;
    // Starting an already running device succeeds without restarting it.
    if (device_->running())
        return true;
    {
        // Reset before start, so frames of this run are numbered from 1 and a loss flag from an
        // earlier device does not cut new waits short.
        std::lock_guard lock(frameMutex_);
        framesSinceStart_ = 0;
        deviceGone_ = false;
    }
    // On failure no signal is emitted and lastError_ holds the device's error text.
    if (!check(device_->start(this)))
        return false;
    emit liveStateChanged(true);
    return true;
}

void VideoControl::liveStop()
{
    if (!device_ || !device_->running())
        return;
    device_->stop();
    emit liveStateChanged(false);
}

bool VideoControl::liveVideoRunning() const
{
    return device_ && device_->running();
}

Picture VideoControl::snapImage(int firstFrameWaitMs)
{
    // Passing 0 as the frame number waits for the first frame since start, or returns at once if
    // one has already arrived.
    return snapNextImage(0, firstFrameWaitMs);
}

// Returns the newest frame once the counter passes `after`, waiting at most waitMs. Callers chain
// calls by passing the previous *taken back in. With taken 5, the next call waits for frame 6 or
// later; frames in between are not kept, only the newest.
Picture VideoControl::snapNextImage(quint64 after, int waitMs, quint64* taken)
{
    if (!liveVideoRunning())
        return {};
    std::unique_lock lock(frameMutex_);
    // The predicate covers spurious wakeups and returns at once when a newer frame is already
    // there. A device loss also wakes the wait early.
    frameArrived_.wait_for(lock, std::chrono::milliseconds(waitMs),
                           [this, after] { return deviceGone_ || framesSinceStart_ > after; });
    // Checked again because a timeout returns with the predicate still false. A null picture means
    // timeout, loss or no live video.
    if (deviceGone_ || framesSinceStart_ <= after)
        return {};
    if (taken)
        *taken = framesSinceStart_;
    Picture picture(newestFrame_);
    picture.setBitsPerPixel(24);
    return picture;
}

QImage VideoControl::latestFrame() const
{
    std::lock_guard lock(frameMutex_);
    return newestFrame_;
}

// Runs on the device's thread. The frame is never written to again by the device, so
// handing over the implicitly shared image under the lock gives every reader a whole frame.
void VideoControl::frameProduced(QImage frame)
{
    {
        std::lock_guard lock(frameMutex_);
        newestFrame_ = std::move(frame);
        ++framesSinceStart_;
    }
    // Notified after the lock is released, so woken waiters can take the mutex at once.
    frameArrived_.notify_all();
    // One queued notice at a time, so a busy user-interface thread never piles them up.
    if (!notificationPending_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before emitting, so a frame produced while slots handle this notice
                // queues a fresh one.
                notificationPending_ = false;
                emit frameReady();
            },
            Qt::QueuedConnection);
    }
}

void VideoControl::deviceGone(const QString& reason)
{
    {
        std::lock_guard lock(frameMutex_);
        deviceGone_ = true;
    }
    frameArrived_.notify_all();
    // Captured now so the queued notice stays tied to the device that was open when the loss was
    // reported.
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this, [this, generation, reason] { handleLoss(generation, reason); }, Qt::QueuedConnection);
}

void VideoControl::handleLoss(quint64 generation, const QString& reason)
{
    // A close or device change since the loss increased generation_, so a stale notice does
    // nothing.
    if (generation != generation_ || !device_)
        return; // the device was closed or changed since
    // Read before closeDevice destroys the device.
    const QString name = device_->name();
    closeDevice();
    // Emitted unconditionally, because closeDevice only emits it when the lost device still
    // reports running.
    emit liveStateChanged(false);
    emit deviceChanged();
    emit deviceLost(name, reason);
}

int VideoControl::videoWidth() const
{
    return device_ ? device_->videoSize().width() : 0;
}

int VideoControl::videoHeight() const
{
    return device_ ? device_->videoSize().height() : 0;
}

float VideoControl::frameRate() const
{
    return device_ ? device_->frameRate() : 0.0f;
}

bool VideoControl::setFrameRate(float rate)
{
    return needDevice() && check(device_->setFrameRate(rate));
}

QList<float> VideoControl::frameRates() const
{
    return device_ ? device_->frameRates() : QList<float>();
}

bool VideoControl::propertyAvailable(VideoProperty p) const
{
    return device_ && device_->propertyAvailable(p);
}

bool VideoControl::propertyAutoAvailable(VideoProperty p) const
{
    // Automatic mode counts as available only when the property itself is.
    return device_ && device_->propertyAvailable(p) && device_->propertyAutoAvailable(p);
}

PropertyRange VideoControl::propertyRange(VideoProperty p) const
{
    // Getters treat an unavailable property as an empty range and a zero value rather than as an
    // error.
    return propertyAvailable(p) ? device_->propertyRange(p) : PropertyRange{};
}

int VideoControl::propertyDefault(VideoProperty p) const
{
    return propertyAvailable(p) ? device_->propertyDefault(p) : 0;
}

int VideoControl::propertyValue(VideoProperty p) const
{
    return propertyAvailable(p) ? device_->propertyValue(p) : 0;
}

bool VideoControl::setPropertyValue(VideoProperty p, int value)
{
    if (!needDevice())
        return false;
    // Checked here so a setter on an unavailable property fails with its own message instead of
    // reaching the device.
    if (!device_->propertyAvailable(p))
        return fail(QStringLiteral("Property not available"));
    return check(device_->setPropertyValue(p, value));
}

bool VideoControl::propertyAuto(VideoProperty p) const
{
    return propertyAutoAvailable(p) && device_->propertyAuto(p);
}

bool VideoControl::setPropertyAuto(VideoProperty p, bool on)
{
    if (!needDevice())
        return false;
    if (!propertyAutoAvailable(p))
        return fail(QStringLiteral("Automatic mode not available"));
    return check(device_->setPropertyAuto(p, on));
}

bool VideoControl::whiteBalanceAvailable(WhiteBalanceComponent c) const
{
    return device_ && device_->whiteBalanceAvailable(c);
}

PropertyRange VideoControl::whiteBalanceRange(WhiteBalanceComponent c) const
{
    return whiteBalanceAvailable(c) ? device_->whiteBalanceRange(c) : PropertyRange{};
}

int VideoControl::whiteBalanceDefault(WhiteBalanceComponent c) const
{
    return whiteBalanceAvailable(c) ? device_->whiteBalanceDefault(c) : 0;
}

int VideoControl::whiteBalanceValue(WhiteBalanceComponent c) const
{
    return whiteBalanceAvailable(c) ? device_->whiteBalanceValue(c) : 0;
}

bool VideoControl::setWhiteBalanceValue(WhiteBalanceComponent c, int value)
{
    if (!needDevice())
        return false;
    if (!device_->whiteBalanceAvailable(c))
        return fail(QStringLiteral("White balance not available"));
    return check(device_->setWhiteBalanceValue(c, value));
}

bool VideoControl::whiteBalanceAutoAvailable() const
{
    return device_ && device_->whiteBalanceAutoAvailable();
}

bool VideoControl::whiteBalanceAuto() const
{
    return whiteBalanceAutoAvailable() && device_->whiteBalanceAuto();
}

bool VideoControl::setWhiteBalanceAuto(bool on)
{
    if (!needDevice())
        return false;
    if (!device_->whiteBalanceAutoAvailable())
        return fail(QStringLiteral("Automatic white balance not available"));
    return check(device_->setWhiteBalanceAuto(on));
}

bool VideoControl::startOnePushWhiteBalance()
{
    return needDevice() && check(device_->startOnePushWhiteBalance());
}

bool VideoControl::flipAvailable() const
{
    return device_ && device_->flipAvailable();
}

bool VideoControl::flip() const
{
    return flipAvailable() && device_->flip();
}

bool VideoControl::setFlip(bool on)
{
    if (!needDevice())
        return false;
    if (!device_->flipAvailable())
        return fail(QStringLiteral("Flip not available"));
    return check(device_->setFlip(on));
}

std::optional<PhysicalUnits> VideoControl::physicalUnits() const
{
    if (!device_)
        return std::nullopt;
    // nullopt means no device is open, not that the device lacks units.
    return device_->physicalUnits();
}

bool VideoControl::setPhysicalUnits(PhysicalUnits units)
{
    return needDevice() && check(device_->setPhysicalUnits(units));
}

bool VideoControl::fail(const QString& text)
{
    lastError_ = text;
    return false;
}

bool VideoControl::check(bool ok)
{
    // Takes the device's own error text, so lastError_ describes why the device refused.
    return ok ? true : fail(device_ ? device_->errorText() : kNoDevice);
}

// Every setter starts here, so without a device lastError_ reads kNoDevice.
bool VideoControl::needDevice()
{
    return device_ ? true : fail(kNoDevice);
}

} // namespace ortivue
