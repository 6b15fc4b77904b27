/*
 * Builds a VL photographic image object around a JPEG stream without decoding it. The stream's
 * bytes go into one pixel item, and `assemble` reads the stream's frame header and checks it. It
 * then fills a fresh dataset with patient, study, series, equipment and image attributes from
 * `DicomPictureFields`, and hangs the item as the only fragment of a JPEG Baseline pixel sequence.
 * `fromJpeg` copies from memory, while `fromJpegFile` reads the file straight into the fragment.
 * Both end in `assemble`, which changes `object` only after every check has passed, so a failed
 * call leaves it as it was.
 */
#include "platform/dicom/DicomObject.h"

#include "platform/dicom/DicomToothCodes.h"
#include "platform/dicom/JpegFrameHeader.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QFile>

#include <cstring>

namespace ortivue {

namespace {

// Anything above 0x7E counts as non-ASCII, DEL included. This alone decides whether the dataset
// declares a character set.
bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// Texts are cut to the value representation's length in characters, and the backslash,
// DICOM's value separator, never reaches a single-valued element.
QByteArray dicomText(const QString& text, int maxCharacters)
{
    // Trimmed first, then cut by QChar count. A backslash becomes a slash, so 'A\B' is stored as
    // 'A/B'.
    QString value = text.trimmed().left(maxCharacters);
    value.replace(u'\\', u'/');
    return value.toUtf8();
}

void put(DcmDataset& dataset, const DcmTagKey& tag, const QByteArray& value)
{
    dataset.putAndInsertString(tag, value.constData());
}

void put(DcmDataset& dataset, const DcmTagKey& tag, const char* value)
{
    dataset.putAndInsertString(tag, value);
}

} // namespace

DicomObject::DicomObject()
    : file_(std::make_unique<DcmFileFormat>())
{
}

DicomObject::~DicomObject() = default;
DicomObject::DicomObject(DicomObject&&) noexcept = default;
DicomObject& DicomObject::operator=(DicomObject&&) noexcept = default;

namespace {

// A fragment buffer of the stream's length rounded up to even: fragments have an even
// length, and the pad byte after the end-of-image marker is ignored by decoders.
Uint8* newFragment(qint64 length, std::unique_ptr<DcmPixelItem>& fragment)
{
    // The item owns the buffer that `createUint8Array` allocates; the raw pointer returned stays
    // valid only while `fragment` lives.
    fragment = std::make_unique<DcmPixelItem>(DCM_PixelItemTag);
    Uint8* bytes = nullptr;
    // Lengths of zero, or of 0x7FFFFFF0 and above, are refused before anything is allocated. A
    // 5-byte stream gets a 6-byte buffer, and bytes[5] is set to 0.
    if (length <= 0 || length >= 0x7FFFFFF0 || fragment->createUint8Array(Uint32(length + length % 2), bytes).bad())
        return nullptr;
    if (length % 2)
        bytes[length] = 0;
    return bytes;
}

} // namespace

bool DicomObject::fromJpeg(const QByteArray& jpeg, const DicomPictureFields& fields, DicomObject& object,
                           QString& error)
{
    std::unique_ptr<DcmPixelItem> fragment;
    // An empty or oversized array fails here and is reported as not being JPEG.
    Uint8* bytes = newFragment(jpeg.size(), fragment);
    if (!bytes) {
        error = QStringLiteral("JPEG 파일이 아닙니다.");
        return false;
    }
    std::memcpy(bytes, jpeg.constData(), size_t(jpeg.size()));
    return assemble(jpeg, std::move(fragment), fields, object, error);
}

bool DicomObject::fromJpegFile(const QString& path, const DicomPictureFields& fields, DicomObject& object,
                               QString& error)
{
    // Read straight into the fragment: the stream is copied once, from the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("그림 파일을 읽을 수 없습니다.");
        return false;
    }
    // The size is taken before reading, so a short read fails the whole call.
    const qint64 size = file.size();
    std::unique_ptr<DcmPixelItem> fragment;
    Uint8* bytes = newFragment(size, fragment);
    if (!bytes || file.read(reinterpret_cast<char*>(bytes), size) != size) {
        error = QStringLiteral("그림 파일을 읽을 수 없습니다.");
        return false;
    }
    // fromRawData does not copy: the array views the fragment's own buffer. That buffer lives on
    // inside the item after `assemble` hands the item to the pixel sequence.
    return assemble(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), size), std::move(fragment), fields,
                    object, error);
}

bool DicomObject::assemble(const QByteArray& jpeg, std::unique_ptr<DcmPixelItem> fragment,
                           const DicomPictureFields& fields, DicomObject& object, QString& error)
{
    JpegFrameHeader frame;
    if (!readJpegFrameHeader(jpeg, frame)) {
        error = QStringLiteral("JPEG 파일이 아닙니다.");
        return false;
    }
    // Turned away: a stream that is not baseline, one whose precision is not 8 bits, and one with
    // other than 1 or 3 components. The object later declares 8 bits allocated and stored.
    if (!frame.baseline || frame.precision != 8 || (frame.components != 1 && frame.components != 3)) {
        error = QStringLiteral("기본(baseline) JPEG 그림이 아닙니다.");
        return false;
    }

    // The move assignment discards whatever `object` held before.
    object = DicomObject();
    DcmDataset& data = *object.file_->getDataset();
    // One non-ASCII character in any free-text field makes the whole dataset declare UTF-8. An
    // all-ASCII object carries no character set element.
    const bool unicode = !isAscii(fields.patientId) || !isAscii(fields.patientName) || !isAscii(fields.title) ||
                         !isAscii(fields.memo) || !isAscii(fields.institution) || !isAscii(fields.derivation);
    if (unicode)
        put(data, DCM_SpecificCharacterSet, "ISO_IR 192");

    put(data, DCM_SOPClassUID, kVlPhotographicImageStorage);
    put(data, DCM_SOPInstanceUID, fields.sopUid.toLatin1());
    // Whether the picture is derived depends only on `sourceSopUid`. A derived picture gets
    // DERIVED\SECONDARY, an optional derivation text, and one Source Image Sequence item naming
    // the source with this same SOP class.
    put(data, DCM_ImageType, fields.derived() ? "DERIVED\\SECONDARY" : "ORIGINAL\\PRIMARY");
    if (fields.derived()) {
        if (!fields.derivation.isEmpty())
            put(data, DCM_DerivationDescription, dicomText(fields.derivation, 1024));
        DcmItem* source = nullptr;
        if (data.findOrCreateSequenceItem(DCM_SourceImageSequence, source, 0).good() && source) {
            source->putAndInsertString(DCM_ReferencedSOPClassUID, kVlPhotographicImageStorage);
            source->putAndInsertString(DCM_ReferencedSOPInstanceUID, fields.sourceSopUid.toLatin1().constData());
        }
    }

    // Patient
    put(data, DCM_PatientName, dicomText(fields.patientName, 64));
    put(data, DCM_PatientID, dicomText(fields.patientId, 64));
    // These are inserted with empty values, so the attributes are present but hold nothing.
    put(data, DCM_PatientBirthDate, "");
    put(data, DCM_PatientSex, "");

    // Study: one per visit
    put(data, DCM_StudyInstanceUID, fields.studyUid.toLatin1());
    put(data, DCM_StudyDate, fields.studyDate.toLatin1());
    put(data, DCM_StudyTime, fields.studyTime.toLatin1());
    // The study ID reuses the study date, cut to 16 characters; an 8-character YYYYMMDD value fits
    // whole.
    put(data, DCM_StudyID, dicomText(fields.studyDate, 16));
    put(data, DCM_AccessionNumber, "");
    put(data, DCM_ReferringPhysicianName, "");

    // Series and equipment
    put(data, DCM_SeriesInstanceUID, fields.seriesUid.toLatin1());
    put(data, DCM_Modality, "XC");
    put(data, DCM_SeriesNumber, QByteArray::number(fields.seriesNumber));
    if (!fields.title.trimmed().isEmpty())
        put(data, DCM_SeriesDescription, dicomText(fields.title, 64));
    put(data, DCM_Manufacturer, "Ortivue");
    if (!fields.institution.trimmed().isEmpty())
        put(data, DCM_InstitutionName, dicomText(fields.institution, 64));

    // Image
    put(data, DCM_InstanceNumber, QByteArray::number(fields.instanceNumber));
    put(data, DCM_PatientOrientation, "");
    // An invalid content time falls back to the current time, so content date and time are always
    // filled.
    const QDateTime when = fields.contentTime.isValid() ? fields.contentTime : QDateTime::currentDateTime();
    put(data, DCM_ContentDate, when.toString(QStringLiteral("yyyyMMdd")).toLatin1());
    put(data, DCM_ContentTime, when.toString(QStringLiteral("HHmmss")).toLatin1());
    // Title and memo are joined as title, newline, memo, and either one alone stands by itself.
    // The joined text is cut to 10240 characters.
    QString comments = fields.memo.trimmed();
    if (!fields.title.trimmed().isEmpty())
        comments = comments.isEmpty() ? fields.title.trimmed() : fields.title.trimmed() + u'\n' + comments;
    if (!comments.isEmpty())
        put(data, DCM_ImageComments, dicomText(comments, 10240));
    DicomToothCodes::putTeeth(data, fields.teeth);
    put(data, DCM_LossyImageCompression, "01");
    put(data, DCM_LossyImageCompressionMethod, "ISO_10918_1");
    data.insertEmptyElement(DCM_AcquisitionContextSequence);

    // Pixels: the filed JPEG stream as the one fragment of the one frame.
    data.putAndInsertUint16(DCM_SamplesPerPixel, Uint16(frame.components));
    if (frame.components == 1) {
        put(data, DCM_PhotometricInterpretation, "MONOCHROME2");
    } else {
        // Colour streams are declared as YCbCr: YBR_FULL_422 when the header shows chroma
        // subsampling, else YBR_FULL. Planar configuration 0 means the samples are interleaved.
        put(data, DCM_PhotometricInterpretation, frame.chromaSubsampled ? "YBR_FULL_422" : "YBR_FULL");
        data.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    }
    data.putAndInsertUint16(DCM_Rows, Uint16(frame.height));
    data.putAndInsertUint16(DCM_Columns, Uint16(frame.width));
    data.putAndInsertUint16(DCM_BitsAllocated, 8);
    data.putAndInsertUint16(DCM_BitsStored, 8);
    data.putAndInsertUint16(DCM_HighBit, 7);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);

    // Ownership passes down a chain: the sequence takes the empty offset-table item and the
    // fragment, the pixel data takes the sequence, and the dataset takes the pixel data.
    auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
    sequence->insert(new DcmPixelItem(DCM_PixelItemTag)); // empty basic offset table
    sequence->insert(fragment.release());
    auto* pixelData = new DcmPixelData(DCM_PixelData);
    // The stream is recorded as the original JPEG Process 1 representation and chosen again, so
    // the dataset carries the stream as it stands, without re-encoding.
    pixelData->putOriginalRepresentation(EXS_JPEGProcess1, nullptr, sequence);
    data.insert(pixelData);
    data.chooseRepresentation(EXS_JPEGProcess1, nullptr);
    // Kept aside so that `sopInstanceUid` needs no dataset lookup.
    object.sopUid_ = fields.sopUid;
    return true;
}

} // namespace ortivue
