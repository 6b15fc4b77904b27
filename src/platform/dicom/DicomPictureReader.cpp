/*
 * Turns a DICOM file's first frame into a QImage through stages that can each refuse. It loads the
 * file, reads the patient's ID and name, and checks the pixel data, transfer syntax and frame
 * shape against fixed bounds and the caller's memory limit. Only then does DCMTK's DicomImage
 * decode a single frame, window it when grey, and render 8 bits a sample, which are copied row by
 * row into a new image. Every failure goes through `fail`, which prefixes the file name. Memory
 * shortfalls, whether found by the size check, a null image or `std::bad_alloc`, all come back as
 * TooLarge.
 */
#include "platform/dicom/DicomPictureReader.h"

#include "platform/dicom/DicomFrameCheck.h"
#include "platform/dicom/DicomLibrary.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <QFile>
#include <QFileInfo>

#include <new>

namespace ortivue {

namespace {

// Rows and columns are read as Uint16, so this bound lowers their ceiling from 65535 to 32768.
constexpr int kMaxSide = 32768;

// Any syntax not listed here, JPEG 2000 for one, is refused by name before decoding is tried.
bool decodable(E_TransferSyntax syntax)
{
    switch (syntax) {
    case EXS_LittleEndianImplicit:
    case EXS_LittleEndianExplicit:
    case EXS_BigEndianExplicit:
    case EXS_DeflatedLittleEndianExplicit:
    case EXS_JPEGProcess1:
    case EXS_JPEGProcess2_4:
    case EXS_JPEGProcess14:
    case EXS_JPEGProcess14SV1:
    case EXS_RLELossless:
        return true;
    default:
        return false;
    }
}

QString text(DcmDataset& data, const DcmTagKey& tag)
{
    OFString value;
    if (data.findAndGetOFStringArray(tag, value).bad())
        return {};
    // Latin-1 files and UTF-8 files both read right for their ASCII part; a declared UTF-8
    // set is decoded as such.
    OFString charset;
    // When the element is missing `charset` stays empty, and the value is read as Latin-1.
    data.findAndGetOFStringArray(DCM_SpecificCharacterSet, charset);
    const QByteArray bytes(value.c_str(), qsizetype(value.size()));
    return (charset.find("ISO_IR 192") != OFString_npos ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes))
        .trimmed();
}

QImage copyOut(const void* pixels, int width, int height, bool colour)
{
    const auto* bytes = static_cast<const uchar*>(pixels);
    // QImage scan lines are padded to 4 bytes while the decoded rows are read as packed, hence one
    // copy per row: a 5-pixel grey row is 5 bytes in the buffer and 8 in the image.
    const int rowBytes = width * (colour ? 3 : 1);
    QImage image(width, height, colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    // A null QImage is how an allocation that could not be made shows itself; the caller reports
    // it as TooLarge.
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes + qsizetype(y) * rowBytes, size_t(rowBytes));
    return image;
}

} // namespace

bool looksLikeDicomFile(const QByteArray& head)
{
    // The 128-byte preamble comes before the 4-byte marker, so 132 bytes are needed; shorter input
    // gives false, never an out-of-range read.
    return head.size() >= 132 && head.mid(128, 4) == "DICM";
}

DicomReadResult readDicomPicture(const QString& path, qint64 memoryLimit, QImage& image, DicomPatient& patient,
                                 QString& error)
{
    image = QImage();
    patient = {};
    const QString name = QFileInfo(path).fileName();
    auto fail = [&error, &name](const QString& why, DicomReadResult result = DicomReadResult::Refused) {
        error = QStringLiteral("%1: %2").arg(name, why);
        return result;
    };
    prepareDicomLibrary();

    // DCMTK takes memory with plain new in places: running out is this picture's failure,
    // never the end of the thread that decodes it.
    try {
        DcmFileFormat file;
        const OFCondition loaded = file.loadFile(QFile::encodeName(path).constData());
        if (loaded.bad())
            return fail(QStringLiteral("DICOM 파일을 읽을 수 없습니다 (%1).").arg(QString::fromLatin1(loaded.text())));
        DcmDataset& data = *file.getDataset();
        patient.id = text(data, DCM_PatientID);
        // Person-name components are separated by '^', so 'FAMILY^GIVEN' shows as 'FAMILY GIVEN'.
        // The patient is read before the pixel checks, so even a refused file reports whom it
        // names.
        patient.name = text(data, DCM_PatientName).replace(u'^', u' ').trimmed();

        if (!data.tagExistsWithValue(DCM_PixelData))
            return fail(QStringLiteral("그림 자료가 없는 DICOM 파일입니다."));
        const E_TransferSyntax syntax = data.getOriginalXfer();
        if (!decodable(syntax)) {
            const DcmXfer xfer(syntax);
            return fail(QStringLiteral("풀 수 없는 압축 방식입니다 (%1).").arg(QString::fromLatin1(xfer.getXferName())));
        }
        // Missing attributes stay 0 and are then caught by the zero-size, sample-count and
        // zero-bit checks below.
        Uint16 samples = 0;
        Uint16 bitsAllocated = 0;
        Uint16 rows = 0;
        Uint16 columns = 0;
        data.findAndGetUint16(DCM_SamplesPerPixel, samples);
        data.findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
        data.findAndGetUint16(DCM_Rows, rows);
        data.findAndGetUint16(DCM_Columns, columns);
        if (rows == 0 || columns == 0 || rows > kMaxSide || columns > kMaxSide)
            return fail(QStringLiteral("그림 크기가 올바르지 않습니다."));
        if (samples != 1 && samples != 3)
            return fail(QStringLiteral("지원하지 않는 색 구성입니다 (%1 샘플).").arg(samples));
        if (bitsAllocated == 0 || bitsAllocated > 32)
            return fail(QStringLiteral("샘플당 %1비트 그림은 지원하지 않습니다.").arg(bitsAllocated));
        if (samples == 3 && bitsAllocated > 8)
            return fail(QStringLiteral("샘플당 %1비트 컬러 그림은 지원하지 않습니다.").arg(bitsAllocated));
        const DicomFrameShape shape{rows, columns, samples, bitsAllocated};
        // The limit is shown in whole megabytes by shifting 20 bits, so 268435456 shows as 256.
        if (shape.bytes() > memoryLimit)
            return fail(QStringLiteral("%1 x %2: 메모리 한도(%3 MB)를 넘는 그림입니다.")
                            .arg(columns)
                            .arg(rows)
                            .arg(memoryLimit >> 20),
                        DicomReadResult::TooLarge);
        // Empty when the pixel data can fill the frame the header claims; otherwise the reason to
        // show.
        if (const QString disagreement = checkFirstFrame(data, shape); !disagreement.isEmpty())
            return fail(disagreement);

        // Decodes only frame 0, one frame long, with partial access to the pixel data, so a
        // multi-frame file does not load all its frames.
        DicomImage decoded(&file, syntax, CIF_UsePartialAccessToPixelData, 0, 1);
        if (decoded.getStatus() != EIS_Normal)
            return fail(QStringLiteral("그림을 풀 수 없습니다 (%1).")
                            .arg(QString::fromLatin1(DicomImage::getString(decoded.getStatus()))));
        const bool colour = !decoded.isMonochrome();
        if (!colour) {
            // Uses the file's first stored window when there is one, else a window spanning the
            // frame's minimum and maximum values.
            if (decoded.getWindowCount() > 0)
                decoded.setWindow(0);
            else
                decoded.setMinMaxWindow();
        }
        // Asks for 8 bits a sample, frame 0, plane 0. The buffer belongs to `decoded` and is
        // copied out before `decoded` goes out of scope.
        const void* pixels = decoded.getOutputData(8, 0, 0);
        if (!pixels)
            return fail(QStringLiteral("그림을 풀 수 없습니다."));
        image = copyOut(pixels, int(decoded.getWidth()), int(decoded.getHeight()), colour);
        if (image.isNull())
            return fail(QStringLiteral("메모리가 부족합니다."), DicomReadResult::TooLarge);
        return DicomReadResult::Read;
    } catch (const std::bad_alloc&) {
        // Clears any image already assigned before the allocation failed.
        image = QImage();
        return fail(QStringLiteral("메모리가 부족합니다."), DicomReadResult::TooLarge);
    }
}

} // namespace ortivue
