/*
 * Scans one page. acquireScan opens the named scanner, sets the requested options, then reads
 * frames with sane_start and readFrame until SANE marks the last one or three are held. It joins
 * the frames with assembleScanImage into a Picture. OpenScanner cancels and closes the device on
 * every return after the open, errors included. Errors are scan error numbers with zero as
 * success, and a byte total across frames keeps the page within kMaxScanBytes.
 */
#include "platform/scan/ScanAcquisition.h"

#include "platform/scan/ScanError.h"
#include "platform/scan/ScanImageAssembler.h"

#include <new>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace ortivue {

namespace {

// A page beyond this many bytes is refused as out of memory rather than attempted.
constexpr qint64 kMaxScanBytes = qint64(1) << 30;

class OpenScanner {
public:
    explicit OpenScanner(SANE_Handle handle) : handle_(handle) {}
    ~OpenScanner()
    {
        sane_cancel(handle_);
        sane_close(handle_);
    }
    SANE_Handle get() const { return handle_; }

private:
    SANE_Handle handle_;
};

int setOption(SANE_Handle handle, const ScanOption& option)
{
    // Options are numbered from 1, since SANE's option 0 holds the count. The walk ends at the
    // first null descriptor, and an option that is missing, inactive or read-only is skipped
    // without error. Only the first option of that name is set.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d)
            return kScanOk; // not an option of this scanner
        if (!d->name || option.name != d->name)
            continue;
        if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
            return kScanOk;
        SANE_Status status = SANE_STATUS_INVAL;
        SANE_Int info = 0;
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            SANE_Bool v = option.value.toBool() ? SANE_TRUE : SANE_FALSE;
            status = sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_INT: {
            SANE_Int v = option.value.toInt();
            status = sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_FIXED: {
            // SANE_FIX turns the double into SANE's 16.16 fixed point, e.g. 1.5 becomes 98304.
            SANE_Fixed v = SANE_FIX(option.value.toDouble());
            status = sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &v, &info);
            break;
        }
        case SANE_TYPE_STRING: {
            QByteArray v = option.value.toString().toUtf8();
            // The string goes in a NUL-padded buffer of at least the option's size, always
            // terminated. For example, "Color" with size 32 is sent as 32 bytes, and with size 4
            // as 6 bytes.
            v.resize(std::max<qsizetype>(v.size() + 1, d->size), '\0');
            status = sane_control_option(handle, i, SANE_ACTION_SET_VALUE, v.data(), &info);
            break;
        }
        default:
            // Other types, such as buttons and groups, carry no value to set and fail the scan.
            return kScanFailure;
        }
        return scanErrorFromSaneStatus(status);
    }
}

// Reads one frame after sane_start; the error number, 0 when the frame is whole.
int readFrame(SANE_Handle handle, int pageBytesSoFar, const ScanProgress& progress, ScanFrame& frame,
              bool& lastFrame)
{
    SANE_Parameters p{};
    SANE_Status status = sane_get_parameters(handle, &p);
    if (status != SANE_STATUS_GOOD)
        return scanErrorFromSaneStatus(status);
    if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0)
        return kScanFailure;
    lastFrame = p.last_frame;
    frame.kind = static_cast<ScanFrameKind>(p.format);
    frame.depth = p.depth;
    frame.pixelsPerLine = p.pixels_per_line;
    frame.bytesPerLine = p.bytes_per_line;
    // A scanner that does not know its line count gives -1 lines. Then nothing is reserved, no
    // size check is made in advance, and progress reports -1.
    const qint64 expected = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : -1;
    if (expected > kMaxScanBytes)
        return kScanOutOfMemory;
    try {
        if (expected > 0)
            frame.data.reserve(expected);
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        while (true) {
            SANE_Int length = 0;
            status = sane_read(handle, reinterpret_cast<SANE_Byte*>(buffer.data()),
                               static_cast<SANE_Int>(buffer.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                return scanErrorFromSaneStatus(status);
            frame.data.append(buffer.constData(), length);
            // The limit counts earlier frames of the page too, so separate colour frames share the
            // 1 GiB.
            if (frame.data.size() + pageBytesSoFar > kMaxScanBytes)
                return kScanOutOfMemory;
            if (progress) {
                // Percent of the expected bytes, e.g. 150000 of 300000 is 50, capped at 100. A
                // false answer from progress stops the scan as cancelled.
                const int percent = expected > 0 ? static_cast<int>(frame.data.size() * 100 / expected) : -1;
                if (!progress(std::min(percent, 100)))
                    return kScanCancelled;
            }
        }
    } catch (const std::bad_alloc&) {
        return kScanOutOfMemory;
    }
    if (expected > 0 && frame.data.size() < expected)
        return kScanFailure; // the scanner stopped half-way
    // A trailing partial line is dropped: 1000 bytes at 300 bytes per line keep 900.
    frame.data.truncate(frame.data.size() - frame.data.size() % p.bytes_per_line);
    return kScanOk;
}

} // namespace

ScanResult acquireScan(const SaneSession& session, const QString& scannerName, const QList<ScanOption>& options,
                       const ScanProgress& progress)
{
    if (!session.isOpen() || scannerName.isEmpty())
        return {kScanNoDataSource, {}};
    SANE_Handle handle = nullptr;
    const SANE_Status opened = sane_open(scannerName.toLocal8Bit().constData(), &handle);
    if (opened != SANE_STATUS_GOOD || !handle)
        return {opened == SANE_STATUS_NO_MEM ? kScanOutOfMemory : kScanNoDataSource, {}};
    OpenScanner scanner(handle);

    for (const auto& option : options)
        if (const int error = setOption(handle, option))
            return {error, {}};

    QList<ScanFrame> frames;
    qint64 pageBytes = 0;
    while (true) {
        const SANE_Status started = sane_start(handle);
        if (started != SANE_STATUS_GOOD)
            return {scanErrorFromSaneStatus(started), {}};
        ScanFrame frame;
        bool lastFrame = true;
        if (const int error = readFrame(handle, static_cast<int>(pageBytes), progress, frame, lastFrame))
            return {error, {}};
        pageBytes += frame.data.size();
        frames << frame;
        if (lastFrame || frames.size() >= 3)
            break;
    }

    QImage image;
    try {
        image = assembleScanImage(frames);
    } catch (const std::bad_alloc&) {
        return {kScanOutOfMemory, {}};
    }
    if (image.isNull())
        return {kScanFailure, {}};
    Picture picture(std::move(image));
    const bool colour = frames.first().kind != ScanFrameKind::Gray;
    // A first frame of any colour kind records 24 bits; grey keeps the frame's own depth.
    picture.setBitsPerPixel(colour ? 24 : frames.first().depth);
    if (progress)
        progress(100);
    return {kScanOk, picture};
}

} // namespace ortivue
