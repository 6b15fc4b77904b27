/*
 * Decodes the first frame of a single-sample DICOM image with 9 to 16 stored bits into a 16-bit
 * greyscale QImage. The file is loaded, the header checked and its size bounded by a memory limit.
 * DCMTK then decodes one frame, and its intermediate samples are copied row by row, shifted so
 * that signed values land in the unsigned range.
 */
#include "platform/dicom/DicomGreySamples.h"

#include "platform/dicom/DicomLibrary.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>

#include <QFile>

#include <new>

namespace ortivue {

namespace {

template <typename T> void copySamples(const void* data, QImage& grey16, int offset)
{
    const auto* in = static_cast<const T*>(data);
    for (int y = 0; y < grey16.height(); ++y) {
        auto* out = reinterpret_cast<quint16*>(grey16.scanLine(y));
        for (int x = 0; x < grey16.width(); ++x)
            out[x] = quint16(int(*in++) + offset);
    }
}

} // namespace

bool readDicomGreySamples(const QString& path, qint64 memoryLimit, QImage& grey16, QString& error)
{
    grey16 = QImage();
    prepareDicomLibrary();
    try {
        DcmFileFormat file;
        if (file.loadFile(QFile::encodeName(path).constData()).bad()) {
            error = QStringLiteral("DICOM 파일을 읽을 수 없습니다.");
            return false;
        }
        DcmDataset& data = *file.getDataset();
        Uint16 samples = 0;
        Uint16 bitsStored = 0;
        Uint16 rows = 0;
        Uint16 columns = 0;
        data.findAndGetUint16(DCM_SamplesPerPixel, samples);
        data.findAndGetUint16(DCM_BitsStored, bitsStored);
        data.findAndGetUint16(DCM_Rows, rows);
        data.findAndGetUint16(DCM_Columns, columns);
        // Colour, 8-bit and empty pictures return false with `error` untouched, unlike the
        // failures below, which set a message.
        if (samples != 1 || bitsStored <= 8 || bitsStored > 16 || rows == 0 || columns == 0)
            return false;
        // The decoded samples take up to 4 bytes each inside DCMTK, and 2 here.
        if (qint64(rows) * columns * 6 > memoryLimit) {
            error = QStringLiteral("메모리 한도를 넘는 그림입니다.");
            return false;
        }
        // Partial access, with frame 0 and a count of 1, decodes the first frame only.
        DicomImage decoded(&file, data.getOriginalXfer(), CIF_UsePartialAccessToPixelData, 0, 1);
        const DiPixel* pixels = decoded.getStatus() == EIS_Normal ? decoded.getInterData() : nullptr;
        if (!pixels || !decoded.isMonochrome() || pixels->getData() == nullptr ||
            pixels->getCount() < unsigned(decoded.getWidth() * decoded.getHeight())) {
            error = QStringLiteral("그림을 풀 수 없습니다.");
            return false;
        }
        QImage image(int(decoded.getWidth()), int(decoded.getHeight()), QImage::Format_Grayscale16);
        if (image.isNull()) {
            error = QStringLiteral("메모리가 부족합니다.");
            return false;
        }
        switch (pixels->getRepresentation()) {
        case EPR_Uint8:
            copySamples<Uint8>(pixels->getData(), image, 0);
            break;
        case EPR_Sint8:
            copySamples<Sint8>(pixels->getData(), image, 128);
            break;
        case EPR_Uint16:
            copySamples<Uint16>(pixels->getData(), image, 0);
            break;
        case EPR_Sint16:
            copySamples<Sint16>(pixels->getData(), image, 32768);
            break;
        default:
            // Values wider than 16 bits after the rescale: shown from the 8-bit picture.
            return false;
        }
        grey16 = std::move(image);
        return true;
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("메모리가 부족합니다.");
        return false;
    }
}

} // namespace ortivue
