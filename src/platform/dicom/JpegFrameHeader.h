#pragma once

#include <QByteArray>

namespace ortivue {

// What the frame header of a JPEG stream says about its pixels, read without decoding.
struct JpegFrameHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0;
    bool baseline = false; // SOF0: the only process a JPEG Baseline transfer syntax carries
    bool chromaSubsampled = false;
};

// Reads the first frame header of `jpeg`; false when the bytes are no JPEG stream or end
// before a frame header.
bool readJpegFrameHeader(const QByteArray& jpeg, JpegFrameHeader& header);

} // namespace ortivue
