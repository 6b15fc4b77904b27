/*
 * Presents a V4L2 node opened through libv4l2 as a CaptureDevice. Format choices are built from
 * the node's native formats and sizes, but capture always asks for RGB24 so libv4l2 converts,
 * while the native choice is kept for frame-interval queries. Properties go through the control
 * ids that V4l2Mapping gives, with exposure converted to log2 seconds when physical units were on
 * at opening. start() maps and queues driver buffers, turns streaming on and starts a thread that
 * polls the node and an eventfd, copies each dequeued buffer into a QImage for the sink and queues
 * it again. attachedV4l2Devices() finds capture nodes under /dev and openV4l2Device() opens one of
 * them.
 */
#include "platform/video/V4l2Device.h"

#include "platform/video/ExposureUnits.h"
#include "platform/video/V4l2Mapping.h"

#include <QDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace ortivue {

namespace {

// Repeats the call while it is interrupted by a signal; any other failure returns -1 with errno
// left for errnoText(). Going through v4l2_ioctl lets libv4l2 apply its format conversion.
int xioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do {
        r = v4l2_ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

// Reads errno, so it must be called before anything else can change it.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One memory-mapped capture buffer, unmapped again by releaseBuffers().
struct Buffer {
    void* start = nullptr;
    size_t length = 0;
};

// Owns fd_ and closes it in the destructor. units_ is shared with the registry and outlives this
// opening; unitsInEffect_ is the copy taken at opening that every exposure conversion uses.
class V4l2Device final : public CaptureDevice {
public:
    // If the eventfd cannot be created wake_ is -1, and stopping then relies on the poll's 200 ms
    // limit.
    V4l2Device(QString name, int fd, std::shared_ptr<PhysicalUnits> units)
        : name_(std::move(name))
        , fd_(fd)
        , units_(std::move(units))
        , unitsInEffect_(*units_)
        , wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        // Selecting the first format at once sets native_, size_ and bytesPerLine_ before any
        // start.
        enumerateFormats();
        if (!formats_.isEmpty())
            setFormat(formats_.first());
    }
    ~V4l2Device() override
    {
        stop();
        v4l2_close(fd_);
        if (wake_ >= 0)
            ::close(wake_);
    }

    QString name() const override { return name_; }

    // Enumeration ends at the first index the driver refuses, so a node without standards lists
    // none.
    QStringList norms() const override
    {
        QStringList names;
        v4l2_standard standard{};
        for (standard.index = 0; xioctl(fd_, VIDIOC_ENUMSTD, &standard) == 0; ++standard.index)
            names << QString::fromLatin1(reinterpret_cast<const char*>(standard.name));
        return names;
    }
    // Only an exact id match names the current norm; any other id gives an empty name.
    QString norm() const override
    {
        v4l2_std_id current = 0;
        if (xioctl(fd_, VIDIOC_G_STD, &current) != 0)
            return {};
        v4l2_standard standard{};
        for (standard.index = 0; xioctl(fd_, VIDIOC_ENUMSTD, &standard) == 0; ++standard.index)
            if (standard.id == current)
                return QString::fromLatin1(reinterpret_cast<const char*>(standard.name));
        return {};
    }
    bool setNorm(const QString& norm) override
    {
        v4l2_standard standard{};
        for (standard.index = 0; xioctl(fd_, VIDIOC_ENUMSTD, &standard) == 0; ++standard.index) {
            if (QString::fromLatin1(reinterpret_cast<const char*>(standard.name)) == norm) {
                v4l2_std_id id = standard.id;
                return xioctl(fd_, VIDIOC_S_STD, &id) == 0 ? true : fail(errnoText());
            }
        }
        return fail(QStringLiteral("Video norm not supported: ") + norm);
    }

    QStringList formats() const override { return formats_; }
    QString format() const override { return format_; }
    // The name is checked against the enumerated list before a running capture is stopped, so an
    // unknown name leaves capture running. The sink is saved first so capture can restart on it in
    // the new format.
    bool setFormat(const QString& name) override
    {
        const auto choice = parseV4l2FormatName(name);
        if (!choice || !formats_.contains(name))
            return fail(QStringLiteral("Video format not supported: ") + name);
        FrameSink* sink = sink_;
        const bool wasRunning = running();
        if (wasRunning)
            stop();
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = choice->width;
        fmt.fmt.pix.height = choice->height;
        // The driver may change the size it was asked for, so size_ and bytesPerLine_ are taken
        // from its reply below.
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24; // libv4l2 converts from the native format
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        // Refused when libv4l2 cannot deliver RGB24; capture that was stopped above then stays
        // stopped.
        if (xioctl(fd_, VIDIOC_S_FMT, &fmt) != 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24)
            return fail(QStringLiteral("Video format not accepted: ") + name);
        format_ = name;
        native_ = *choice;
        size_ = QSize(static_cast<int>(fmt.fmt.pix.width), static_cast<int>(fmt.fmt.pix.height));
        bytesPerLine_ = static_cast<int>(fmt.fmt.pix.bytesperline);
        return wasRunning ? start(sink) : true;
    }
    QSize videoSize() const override { return size_; }

    QStringList channels() const override
    {
        QStringList names;
        v4l2_input input{};
        for (input.index = 0; xioctl(fd_, VIDIOC_ENUMINPUT, &input) == 0; ++input.index)
            names << QString::fromLatin1(reinterpret_cast<const char*>(input.name));
        return names;
    }
    // QStringList::value gives an empty name for an index outside the enumerated inputs.
    QString channel() const override
    {
        int index = 0;
        if (xioctl(fd_, VIDIOC_G_INPUT, &index) != 0)
            return {};
        return channels().value(index);
    }
    bool setChannel(const QString& channel) override
    {
        int index = static_cast<int>(channels().indexOf(channel));
        if (index < 0)
            return fail(QStringLiteral("Input channel not supported: ") + channel);
        return xioctl(fd_, VIDIOC_S_INPUT, &index) == 0 ? true : fail(errnoText());
    }

    // Intervals come from the native format and size; a stepwise range contributes only its two
    // ends.
    QList<float> frameRates() const override
    {
        QList<float> rates;
        for (const auto& interval : intervals())
            rates << v4l2IntervalToRate(interval.numerator, interval.denominator);
        return rates;
    }
    float frameRate() const override
    {
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd_, VIDIOC_G_PARM, &parm) != 0)
            return 0.0f;
        return v4l2IntervalToRate(parm.parm.capture.timeperframe.numerator,
                                  parm.parm.capture.timeperframe.denominator);
    }
    // Matches the float produced by the same conversion as frameRates(), so only a rate taken from
    // that list is accepted.
    bool setFrameRate(float rate) override
    {
        for (const auto& interval : intervals()) {
            if (v4l2IntervalToRate(interval.numerator, interval.denominator) != rate)
                continue;
            v4l2_streamparm parm{};
            parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            parm.parm.capture.timeperframe = interval;
            return xioctl(fd_, VIDIOC_S_PARM, &parm) == 0 ? true : fail(errnoText());
        }
        return fail(QStringLiteral("Frame rate not supported"));
    }

    // Asks for two mmap buffers; the driver may grant another count, and all granted buffers are
    // mapped and queued before streaming starts. Any failure on the way unmaps what was mapped and
    // frees the driver's buffers through releaseBuffers(). sink_ and the running flags are set
    // only once streaming is on.
    bool start(FrameSink* sink) override
    {
        if (running())
            return true;
        v4l2_requestbuffers request{};
        request.count = 2;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_REQBUFS, &request) != 0 || request.count < 1)
            return fail(errnoText());
        for (quint32 i = 0; i < request.count; ++i) {
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            buf.index = i;
            if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0)
                return releaseBuffers(errnoText());
            void* start = v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
            if (start == MAP_FAILED)
                return releaseBuffers(errnoText());
            buffers_.push_back({start, buf.length});
            if (xioctl(fd_, VIDIOC_QBUF, &buf) != 0)
                return releaseBuffers(errnoText());
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd_, VIDIOC_STREAMON, &type) != 0)
            return releaseBuffers(errnoText());
        sink_ = sink;
        stopRequested_ = false;
        running_ = true;
        thread_ = std::thread([this, sink] { produce(sink); });
        return true;
    }
    // Order matters: set the flag, wake the poll through the eventfd, join the thread, then drain
    // the eventfd counter so the next start's poll is not woken at once. Streaming is turned off
    // and the buffers unmapped only after the thread has ended, so it never reads unmapped memory.
    void stop() override
    {
        stopRequested_ = true;
        if (thread_.joinable()) {
            // Wakes the frame thread out of its wait at once, so stopping (and ending the
            // program) does not wait for the device's next frame or the poll's time limit.
            const quint64 one = 1;
            if (wake_ >= 0)
                [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
            thread_.join();
            quint64 drained = 0;
            if (wake_ >= 0)
                [[maybe_unused]] const auto read = ::read(wake_, &drained, sizeof drained);
        }
        if (!buffers_.empty()) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            xioctl(fd_, VIDIOC_STREAMOFF, &type);
            releaseBuffers({});
        }
        running_ = false;
    }
    bool running() const override { return running_; }

    // A property counts as available only when its mapped control id is queryable and not
    // disabled; id 0 means the property has no control.
    bool propertyAvailable(VideoProperty p) const override { return query(v4l2ControlFor(p).valueControl).has_value(); }
    bool propertyAutoAvailable(VideoProperty p) const override
    {
        return query(v4l2ControlFor(p).autoControl).has_value();
    }
    PropertyRange propertyRange(VideoProperty p) const override
    {
        const auto q = query(v4l2ControlFor(p).valueControl);
        if (!q)
            return {};
        // Each end is converted separately; with physical units on, an exposure range of 1..10000
        // ticks becomes -13..0.
        return {fromDevice(p, q->minimum), fromDevice(p, q->maximum)};
    }
    int propertyDefault(VideoProperty p) const override
    {
        const auto q = query(v4l2ControlFor(p).valueControl);
        return q ? fromDevice(p, q->default_value) : 0;
    }
    int propertyValue(VideoProperty p) const override
    {
        // A control that cannot be read shows as 0, converted like any other value.
        return fromDevice(p, control(v4l2ControlFor(p).valueControl).value_or(0));
    }
    bool setPropertyValue(VideoProperty p, int value) override
    {
        return setControl(v4l2ControlFor(p).valueControl, toDevice(p, value));
    }
    bool propertyAuto(VideoProperty p) const override
    {
        const auto mapping = v4l2ControlFor(p);
        const auto value = control(mapping.autoControl);
        if (!value)
            return false;
        // Exposure uses a menu whose entries have their own meaning; other automatic controls are
        // booleans.
        return mapping.autoKind == V4l2AutoKind::ExposureMenu ? v4l2ExposureMenuIsAutomatic(*value) : *value != 0;
    }
    bool setPropertyAuto(VideoProperty p, bool on) override
    {
        const auto mapping = v4l2ControlFor(p);
        if (mapping.autoKind == V4l2AutoKind::ExposureMenu)
            return setControl(mapping.autoControl, v4l2ExposureMenuValue(on, menuEntries(mapping.autoControl)));
        return setControl(mapping.autoControl, on ? 1 : 0);
    }

    bool whiteBalanceAvailable(WhiteBalanceComponent c) const override { return query(balanceControl(c)).has_value(); }
    PropertyRange whiteBalanceRange(WhiteBalanceComponent c) const override
    {
        const auto q = query(balanceControl(c));
        return q ? PropertyRange{q->minimum, q->maximum} : PropertyRange{};
    }
    int whiteBalanceDefault(WhiteBalanceComponent c) const override
    {
        const auto q = query(balanceControl(c));
        return q ? q->default_value : 0;
    }
    int whiteBalanceValue(WhiteBalanceComponent c) const override { return control(balanceControl(c)).value_or(0); }
    bool setWhiteBalanceValue(WhiteBalanceComponent c, int value) override
    {
        return setControl(balanceControl(c), value);
    }
    bool whiteBalanceAutoAvailable() const override { return query(V4L2_CID_AUTO_WHITE_BALANCE).has_value(); }
    bool whiteBalanceAuto() const override { return control(V4L2_CID_AUTO_WHITE_BALANCE).value_or(0) != 0; }
    bool setWhiteBalanceAuto(bool on) override { return setControl(V4L2_CID_AUTO_WHITE_BALANCE, on ? 1 : 0); }
    bool startOnePushWhiteBalance() override { return setControl(V4L2_CID_DO_WHITE_BALANCE, 1); }

    bool flipAvailable() const override { return query(V4L2_CID_HFLIP).has_value(); }
    bool flip() const override { return control(V4L2_CID_HFLIP).value_or(0) != 0; }
    bool setFlip(bool on) override { return setControl(V4L2_CID_HFLIP, on ? 1 : 0); }

    // Returns the latest shared value, while conversions keep unitsInEffect_ until the device is
    // opened again.
    PhysicalUnits physicalUnits() const override { return *units_; }
    bool setPhysicalUnits(PhysicalUnits units) override
    {
        *units_ = units;
        return true;
    }

private:
    static quint32 balanceControl(WhiteBalanceComponent c)
    {
        return c == WhiteBalanceComponent::Red ? V4L2_CID_RED_BALANCE : V4L2_CID_BLUE_BALANCE;
    }

    int fromDevice(VideoProperty p, int value) const
    {
        return (p == VideoProperty::Exposure && unitsInEffect_.exposure) ? exposureLog2SecondsFromTicks(value)
                                                                         : value;
    }
    int toDevice(VideoProperty p, int value) const
    {
        return (p == VideoProperty::Exposure && unitsInEffect_.exposure) ? exposureTicksFromLog2Seconds(value)
                                                                         : value;
    }

    // Id 0 returns nothing without asking the driver, and a disabled control counts as absent.
    std::optional<v4l2_queryctrl> query(quint32 id) const
    {
        if (id == 0)
            return std::nullopt;
        v4l2_queryctrl q{};
        q.id = id;
        if (xioctl(fd_, VIDIOC_QUERYCTRL, &q) != 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
            return std::nullopt;
        return q;
    }
    // Reads a control only when it is queryable, so an absent control gives nothing rather than a
    // stale value.
    std::optional<int> control(quint32 id) const
    {
        if (!query(id))
            return std::nullopt;
        v4l2_control c{};
        c.id = id;
        if (xioctl(fd_, VIDIOC_G_CTRL, &c) != 0)
            return std::nullopt;
        return c.value;
    }
    // Writes only queryable controls; the driver may still refuse the value, which reports errno's
    // text.
    bool setControl(quint32 id, int value)
    {
        if (!query(id))
            return fail(QStringLiteral("Property not available"));
        v4l2_control c{};
        c.id = id;
        c.value = value;
        return xioctl(fd_, VIDIOC_S_CTRL, &c) == 0 ? true : fail(errnoText());
    }
    // Walks every index from minimum to maximum; indices the driver refuses are gaps in the menu
    // and are left out.
    QList<int> menuEntries(quint32 id) const
    {
        QList<int> entries;
        const auto q = query(id);
        if (!q)
            return entries;
        v4l2_querymenu menu{};
        menu.id = id;
        for (int i = q->minimum; i <= q->maximum; ++i) {
            menu.index = static_cast<quint32>(i);
            if (xioctl(fd_, VIDIOC_QUERYMENU, &menu) == 0)
                entries << i;
        }
        return entries;
    }

    // Each discrete size becomes one entry. A stepwise or continuous size range contributes only
    // its smallest and largest sizes, and the walk over sizes then stops. Duplicates are removed
    // once at the end.
    void enumerateFormats()
    {
        v4l2_fmtdesc desc{};
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        for (desc.index = 0; xioctl(fd_, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
            if (desc.flags & V4L2_FMT_FLAG_EMULATED)
                continue; // libv4l2's own conversions; the native formats name the choice
            v4l2_frmsizeenum size{};
            size.pixel_format = desc.pixelformat;
            for (size.index = 0; xioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
                if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                    formats_ << v4l2FormatName(desc.pixelformat, size.discrete.width, size.discrete.height);
                } else {
                    formats_ << v4l2FormatName(desc.pixelformat, size.stepwise.min_width, size.stepwise.min_height);
                    formats_ << v4l2FormatName(desc.pixelformat, size.stepwise.max_width, size.stepwise.max_height);
                    break;
                }
            }
        }
        formats_.removeDuplicates();
    }

    // Uses the native format and size chosen by setFormat, not the RGB24 that capture asks for.
    QList<v4l2_fract> intervals() const
    {
        QList<v4l2_fract> list;
        v4l2_frmivalenum ival{};
        ival.pixel_format = native_.fourcc;
        ival.width = native_.width;
        ival.height = native_.height;
        for (ival.index = 0; xioctl(fd_, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0; ++ival.index) {
            if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE)
                list << ival.discrete;
            else {
                list << ival.stepwise.min << ival.stepwise.max;
                break;
            }
        }
        return list;
    }

    // REQBUFS with a count of 0 frees the driver's buffers. An empty error returns true, so stop()
    // can use it too; otherwise the error goes to fail().
    bool releaseBuffers(const QString& error)
    {
        for (const auto& b : buffers_)
            v4l2_munmap(b.start, b.length);
        buffers_.clear();
        v4l2_requestbuffers request{};
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        xioctl(fd_, VIDIOC_REQBUFS, &request);
        return error.isEmpty() ? true : fail(error);
    }

    // Runs on the frame thread until stopRequested_ is set. The poll limit of 200 ms bounds how
    // long a stop can go unnoticed when there is no eventfd.
    void produce(FrameSink* sink)
    {
        while (!stopRequested_) {
            pollfd fds[] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
            const int ready = poll(fds, wake_ >= 0 ? 2 : 1, 200);
            const pollfd& pfd = fds[0];
            if (ready < 0 && errno == EINTR)
                continue;
            // A timeout or a stop request goes back to the loop test.
            if (ready == 0 || stopRequested_)
                continue;
            if (pfd.revents == 0)
                continue; // only the wake-up
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            // A failed poll, an error or hang-up on the node, or a failed dequeue ends capture and
            // tells the sink; EAGAIN after a ready poll only means no buffer was ready yet.
            if (ready < 0 || (pfd.revents & (POLLERR | POLLHUP)) || xioctl(fd_, VIDIOC_DQBUF, &buf) != 0) {
                if (ready > 0 && errno == EAGAIN)
                    continue;
                running_ = false;
                sink->deviceGone(errnoText());
                return;
            }
            // Buffers flagged as errors, or with an index beyond the mapped ones, are skipped.
            // Rows are copied one by one to drop the stride's padding, and a buffer shorter than
            // stride times height is dropped: 640x480 with a stride of 1920 needs 921600 bytes.
            if (!(buf.flags & V4L2_BUF_FLAG_ERROR) && buf.index < buffers_.size()) {
                QImage frame(size_, QImage::Format_RGB888);
                const auto* source = static_cast<const uchar*>(buffers_[buf.index].start);
                const int rowBytes = size_.width() * 3;
                const int stride = bytesPerLine_ > 0 ? bytesPerLine_ : rowBytes;
                if (static_cast<size_t>(stride) * size_.height() <= buf.bytesused) {
                    for (int y = 0; y < size_.height(); ++y)
                        std::memcpy(frame.scanLine(y), source + static_cast<size_t>(y) * stride, rowBytes);
                    sink->frameProduced(std::move(frame));
                }
            }
            // Every dequeued buffer goes back to the driver, also when its frame was dropped, so
            // capture does not run out of buffers.
            xioctl(fd_, VIDIOC_QBUF, &buf);
        }
    }

    QString name_;
    int fd_;
    std::shared_ptr<PhysicalUnits> units_;
    PhysicalUnits unitsInEffect_;
    QStringList formats_;
    QString format_;
    V4l2FormatChoice native_;
    QSize size_;
    int bytesPerLine_ = 0;
    std::vector<Buffer> buffers_;
    FrameSink* sink_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopRequested_ = false;
    std::atomic<bool> running_ = false;
    int wake_ = -1; // eventfd that ends the frame thread's wait
};

} // namespace

// Sorts the nodes by the number after "video" so video2 comes before video10. Each node is opened
// briefly with plain open and ioctl only to ask whether it can capture; nodes that cannot be
// opened or cannot capture are skipped. Card names are made unique against the names already
// taken, in sorted order.
QList<V4l2DeviceNode> attachedV4l2Devices()
{
    QList<V4l2DeviceNode> nodes;
    QStringList names;
    QDir dev(QStringLiteral("/dev"));
    QStringList entries = dev.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return a.mid(5).toInt() < b.mid(5).toInt();
    });
    for (const QString& entry : entries) {
        const QByteArray path = dev.filePath(entry).toLocal8Bit();
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability cap{};
        const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 && v4l2CanCapture(cap.capabilities, cap.device_caps);
        ::close(fd);
        if (!ok)
            continue;
        const QString name =
            v4l2UniqueDeviceName(QString::fromUtf8(reinterpret_cast<const char*>(cap.card)), names);
        names << name;
        nodes << V4l2DeviceNode{name, QString::fromLocal8Bit(path)};
    }
    return nodes;
}

// Opens through libv4l2 so its format conversion applies; on failure errno's text goes to *error,
// when given, and null is returned.
std::unique_ptr<CaptureDevice> openV4l2Device(const V4l2DeviceNode& node, std::shared_ptr<PhysicalUnits> units,
                                              QString* error)
{
    // O_NONBLOCK makes a dequeue with no frame ready fail with EAGAIN instead of blocking, which
    // produce() expects.
    const int fd = v4l2_open(node.path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errnoText();
        return nullptr;
    }
    return std::make_unique<V4l2Device>(node.name, fd, std::move(units));
}

} // namespace ortivue
