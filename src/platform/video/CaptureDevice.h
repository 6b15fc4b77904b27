#pragma once

#include "platform/video/VideoProperty.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>

namespace ortivue {

// Receives what a running device produces. Both calls come on the device's own thread.
class FrameSink {
public:
    virtual ~FrameSink();
    // One whole frame; the device never writes to it again.
    virtual void frameProduced(QImage frame) = 0;
    // The device went away (unplugged, driver error); no frame follows.
    virtual void deviceGone(const QString& reason) = 0;
};

// One opened capture device: a camera with its norms, formats, inputs, frame rates and
// properties. Calls come from one controlling thread; frames leave on the device's own.
// A failed call returns false and leaves its reason in errorText().
class CaptureDevice {
public:
    virtual ~CaptureDevice();

    virtual QString name() const = 0;

    virtual QStringList norms() const = 0;
    virtual QString norm() const = 0;
    virtual bool setNorm(const QString& norm) = 0;

    virtual QStringList formats() const = 0;
    virtual QString format() const = 0;
    virtual bool setFormat(const QString& format) = 0;
    virtual QSize videoSize() const = 0;

    virtual QStringList channels() const = 0;
    virtual QString channel() const = 0;
    virtual bool setChannel(const QString& channel) = 0;

    // The rates the current format offers, in the device's order.
    virtual QList<float> frameRates() const = 0;
    virtual float frameRate() const = 0;
    virtual bool setFrameRate(float rate) = 0;

    // Starts delivering frames to the sink until stop(); the sink outlives the run.
    virtual bool start(FrameSink* sink) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

    virtual bool propertyAvailable(VideoProperty property) const = 0;
    virtual bool propertyAutoAvailable(VideoProperty property) const = 0;
    virtual PropertyRange propertyRange(VideoProperty property) const = 0;
    virtual int propertyDefault(VideoProperty property) const = 0;
    virtual int propertyValue(VideoProperty property) const = 0;
    virtual bool setPropertyValue(VideoProperty property, int value) = 0;
    virtual bool propertyAuto(VideoProperty property) const = 0;
    virtual bool setPropertyAuto(VideoProperty property, bool on) = 0;

    virtual bool whiteBalanceAvailable(WhiteBalanceComponent component) const = 0;
    virtual PropertyRange whiteBalanceRange(WhiteBalanceComponent component) const = 0;
    virtual int whiteBalanceDefault(WhiteBalanceComponent component) const = 0;
    virtual int whiteBalanceValue(WhiteBalanceComponent component) const = 0;
    virtual bool setWhiteBalanceValue(WhiteBalanceComponent component, int value) = 0;
    virtual bool whiteBalanceAutoAvailable() const = 0;
    virtual bool whiteBalanceAuto() const = 0;
    virtual bool setWhiteBalanceAuto(bool on) = 0;
    virtual bool startOnePushWhiteBalance() = 0;

    virtual bool flipAvailable() const = 0;
    virtual bool flip() const = 0;
    virtual bool setFlip(bool on) = 0;

    // The switches take effect when the device is opened again.
    virtual PhysicalUnits physicalUnits() const = 0;
    virtual bool setPhysicalUnits(PhysicalUnits units) = 0;

    QString errorText() const { return errorText_; }

protected:
    bool fail(const QString& text) const
    {
        errorText_ = text;
        return false;
    }

private:
    mutable QString errorText_;
};

} // namespace ortivue
