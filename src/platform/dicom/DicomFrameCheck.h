#pragma once

#include <QString>
#include <QtGlobal>

class DcmDataset;

namespace ortivue {

// What a DICOM header says one frame holds.
struct DicomFrameShape {
    qint64 rows = 0;
    qint64 columns = 0;
    qint64 samples = 0;
    qint64 bitsAllocated = 0;

    // The frame's bytes as stored uncompressed.
    qint64 bytes() const { return (rows * columns * samples * bitsAllocated + 7) / 8; }
};

// Checks, before anything is decoded, that the first frame's pixel data can fill the frame
// the header claims: uncompressed data at least as long as the frame; every RLE segment
// decoding to a whole plane; a JPEG stream of the header's size and components. A decoder
// given less would pad the picture out to the claimed size. Returns the reason in Korean,
// or an empty text when the data agrees.
QString checkFirstFrame(DcmDataset& data, const DicomFrameShape& shape);

// The bytes an RLE segment (DICOM's PackBits) decodes to, counted without decoding; input
// that a run needs but the segment lacks counts nothing.
qint64 rleDecodedLength(const quint8* segment, qint64 size);

} // namespace ortivue
