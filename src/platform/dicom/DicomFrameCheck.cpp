/*
 * Checks, without decoding, that the first frame's stored pixel data can fill the frame the header
 * describes. checkFirstFrame picks the test by transfer syntax. RLE data has its 64-byte header
 * parsed and each segment's decoded length counted. Other encapsulated data has its JPEG frame
 * header read from the first fragment. Native data is compared by length. Every failure gives the
 * same Korean message naming the header's columns and rows.
 */
#include "platform/dicom/DicomFrameCheck.h"

#include "platform/dicom/JpegFrameHeader.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>

namespace ortivue {

namespace {

const QString kDisagrees = QStringLiteral("그림 자료가 머리글의 크기(%1 x %2)와 맞지 않습니다.");

QString disagreement(const DicomFrameShape& shape)
{
    return kDisagrees.arg(shape.columns).arg(shape.rows);
}

quint32 readLe32(const quint8* at)
{
    return quint32(at[0]) | quint32(at[1]) << 8 | quint32(at[2]) << 16 | quint32(at[3]) << 24;
}

// The first fragment of the first frame: item 0 is the offset table.
bool firstFragment(DcmDataset& data, const quint8*& bytes, qint64& size)
{
    DcmElement* element = nullptr;
    if (data.findAndGetElement(DCM_PixelData, element).bad() || !element)
        return false;
    auto* pixelData = OFstatic_cast(DcmPixelData*, element);
    E_TransferSyntax syntax = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    pixelData->getOriginalRepresentationKey(syntax, parameter);
    DcmPixelSequence* sequence = nullptr;
    // At least two items are needed because item 0 is the offset table; only item 1, the first
    // fragment, is read.
    if (pixelData->getEncapsulatedRepresentation(syntax, parameter, sequence).bad() || !sequence
        || sequence->card() < 2)
        return false;
    DcmPixelItem* item = nullptr;
    Uint8* values = nullptr;
    if (sequence->getItem(item, 1).bad() || !item || item->getUint8Array(values).bad() || !values)
        return false;
    bytes = values;
    size = item->getLength();
    return true;
}

QString checkRle(DcmDataset& data, const DicomFrameShape& shape)
{
    const quint8* bytes = nullptr;
    qint64 size = 0;
    constexpr qint64 kHeaderSize = 64;
    if (!firstFragment(data, bytes, size) || size < kHeaderSize)
        return disagreement(shape);
    // One segment per byte of every sample, each a whole plane of rows x columns bytes.
    const qint64 segments = readLe32(bytes);
    // The RLE header holds a segment count and then fifteen 32-bit offsets, so a count above 15
    // would read past it. For example, 3 samples of 8 bits need 3 segments, and 1 sample of 16
    // bits needs 2.
    if (segments != shape.samples * ((shape.bitsAllocated + 7) / 8) || segments > 15)
        return disagreement(shape);
    const qint64 plane = shape.rows * shape.columns;
    for (qint64 s = 0; s < segments; ++s) {
        const qint64 begin = readLe32(bytes + 4 + 4 * s);
        // Each segment ends where the next begins; the last runs to the fragment's end.
        const qint64 end = s + 1 < segments ? readLe32(bytes + 8 + 4 * s) : size;
        // For 512 x 512, each segment must decode to at least 262144 bytes.
        if (begin < kHeaderSize || end > size || begin > end || rleDecodedLength(bytes + begin, end - begin) < plane)
            return disagreement(shape);
    }
    return {};
}

QString checkJpeg(DcmDataset& data, const DicomFrameShape& shape)
{
    const quint8* bytes = nullptr;
    qint64 size = 0;
    if (!firstFragment(data, bytes, size))
        return disagreement(shape);
    JpegFrameHeader header;
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    if (!readJpegFrameHeader(stream, header) || header.width != shape.columns || header.height != shape.rows
        || header.components != shape.samples)
        return disagreement(shape);
    return {};
}

} // namespace

qint64 rleDecodedLength(const quint8* segment, qint64 size)
{
    qint64 decoded = 0;
    qint64 at = 0;
    while (at < size) {
        // The control byte is read signed. 0 to 127 copies that many plus one bytes; -1 to -127
        // repeats the next byte 2 to 128 times; -128 is skipped.
        const int control = qint8(segment[at++]);
        if (control >= 0) { // a literal run of control + 1 bytes
            // A literal run cut short by the segment's end counts only the bytes present.
            const qint64 literal = std::min<qint64>(control + 1, size - at);
            decoded += literal;
            at += literal;
        } else if (control != -128 && at < size) { // one byte repeated 1 - control times
            decoded += 1 - control;
            ++at;
        }
    }
    return decoded;
}

QString checkFirstFrame(DcmDataset& data, const DicomFrameShape& shape)
{
    const DcmXfer syntax(data.getOriginalXfer());
    if (syntax.getXfer() == EXS_RLELossless)
        return checkRle(data, shape);
    if (syntax.isEncapsulated())
        return checkJpeg(data, shape);
    DcmElement* element = nullptr;
    if (data.findAndGetElement(DCM_PixelData, element).bad() || !element)
        return disagreement(shape);
    // Native data must be at least shape.bytes() long; e.g. 512 x 512 with one 16-bit sample needs
    // 524288 bytes.
    return qint64(element->getLength()) < shape.bytes() ? disagreement(shape) : QString();
}

} // namespace ortivue
