#include "support/DetailedPicture.h"

#include "platform/picture/Picture.h"
#include "platform/picture/PictureFile.h"

namespace ortivue::test {

namespace {
// Columns alternate dark and light; a reduced picture averages them to a flat grey.
constexpr int kDark = 40;
constexpr int kLight = 215;
} // namespace

bool writeDetailedJpeg(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const uchar level = (x & 1) ? kLight : kDark;
            row[3 * x] = level;
            row[3 * x + 1] = level;
            row[3 * x + 2] = uchar(y * 255 / size.height());
        }
    }
    return savePictureJpeg(Picture(image), path, 2) == 0;
}

bool keepsFullDetail(const QImage& image)
{
    if (image.isNull())
        return false;
    const QImage colour = image.convertToFormat(QImage::Format_RGB888);
    int contrasts = 0;
    int samples = 0;
    for (int y = 8; y < colour.height() - 8; y += colour.height() / 16) {
        const uchar* row = colour.constScanLine(y);
        for (int x = 8; x + 1 < colour.width() - 8; x += colour.width() / 16, ++samples)
            contrasts += qAbs(int(row[3 * x]) - int(row[3 * (x + 1)])) > (kLight - kDark) / 2;
    }
    return samples > 0 && contrasts == samples;
}

} // namespace ortivue::test
