/*
 * Walks a JPEG stream's marker segments to its first frame header. It reads size, precision,
 * component count and sampling from that header without decoding pixels.
 */
#include "platform/dicom/JpegFrameHeader.h"

namespace ortivue {

namespace {

// Casting through quint8 makes bytes above 0x7F read as 128..255, not negative.
int byteAt(const QByteArray& bytes, qsizetype at)
{
    return quint8(bytes.at(at));
}

int wordAt(const QByteArray& bytes, qsizetype at)
{
    return (byteAt(bytes, at) << 8) | byteAt(bytes, at + 1);
}

bool isFrameMarker(int marker)
{
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

bool readJpegFrameHeader(const QByteArray& jpeg, JpegFrameHeader& header)
{
    header = {};
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8)
        return false;
    // Each step needs the marker and its two length bytes. The length counts itself but not the
    // marker.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (byteAt(jpeg, at) != 0xFF)
            return false;
        const int marker = byteAt(jpeg, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image or scan before any frame
            return false;
        const int length = wordAt(jpeg, at + 2);
        if (length < 2)
            return false;
        if (isFrameMarker(marker)) {
            // Precision, height, width and component count fill six bytes, followed by three bytes
            // per component; frame + 7 is the first component's sampling byte. Three components
            // need a length of 17.
            if (at + 2 + length > jpeg.size() || length < 8)
                return false;
            const qsizetype frame = at + 4;
            header.precision = byteAt(jpeg, frame);
            header.height = wordAt(jpeg, frame + 1);
            header.width = wordAt(jpeg, frame + 3);
            header.components = byteAt(jpeg, frame + 5);
            if (length < 8 + 3 * header.components)
                return false;
            header.baseline = marker == 0xC0;
            const int firstSampling = byteAt(jpeg, frame + 7);
            for (int c = 1; c < header.components; ++c) {
                // Any component whose sampling byte differs from the first one's marks the image
                // as subsampled.
                if (byteAt(jpeg, frame + 7 + 3 * c) != firstSampling)
                    header.chromaSubsampled = true;
            }
            return header.width > 0 && header.height > 0 && header.components > 0;
        }
        at += 2 + length;
    }
    return false;
}

} // namespace ortivue
