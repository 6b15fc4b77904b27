/*
 * Test helpers for JPEG content. One writes a picture of alternating dark and light columns, and
 * another checks whether a picture still shows that column contrast, which tells full resolution
 * from a reduced copy. Two more write an evenly noisy picture of a given colour and compare the
 * mean colour of a picture's middle with an expected one within a tolerance.
 */
#include "support/DetailedPicture.h"

#include "platform/picture/Picture.h"
#include "platform/picture/PictureFile.h"

#include <QRandomGenerator>

#include <algorithm>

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
            // Blue rises with the row from 0 at the top: for height 100, row 50 gets 50 * 255 /
            // 100 = 127.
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
    // Samples about 16 rows and 16 columns, 8 pixels in from each edge, and compares the red value
    // of each sampled pixel with its right neighbour.
    for (int y = 8; y < colour.height() - 8; y += colour.height() / 16) {
        const uchar* row = colour.constScanLine(y);
        for (int x = 8; x + 1 < colour.width() - 8; x += colour.width() / 16, ++samples)
            contrasts += qAbs(int(row[3 * x]) - int(row[3 * (x + 1)])) > (kLight - kDark) / 2;
    }
    // True only when at least one sample was taken and every sample showed contrast.
    return samples > 0 && contrasts == samples;
}

bool writeNoisyJpeg(const QString& path, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    // Seeding from the colour makes equal colours give the same noise on every run.
    QRandomGenerator noise(quint32(colour.rgb()));
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            // One offset from -20 to 20 per pixel shifts all three channels alike, clamped to
            // 0..255.
            const int n = int(noise.bounded(41)) - 20;
            row[3 * x] = uchar(qBound(0, colour.red() + n, 255));
            row[3 * x + 1] = uchar(qBound(0, colour.green() + n, 255));
            row[3 * x + 2] = uchar(qBound(0, colour.blue() + n, 255));
        }
    }
    return savePictureJpeg(Picture(image), path, 10) == 0;
}

QColor meanColour(const QImage& image)
{
    // Averages the central half in each direction: a 400 by 200 picture gives the 200 by 100 block
    // starting at (100, 50).
    const QImage middle = image.copy(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2)
                              .convertToFormat(QImage::Format_RGB888);
    qint64 sums[3] = {};
    for (int y = 0; y < middle.height(); ++y)
        for (int x = 0; x < middle.width(); ++x)
            for (int c = 0; c < 3; ++c)
                sums[c] += middle.constScanLine(y)[3 * x + c];
    // At least 1, so an empty picture does not divide by zero.
    const qint64 count = std::max<qint64>(1, qint64(middle.width()) * middle.height());
    return QColor(int(sums[0] / count), int(sums[1] / count), int(sums[2] / count));
}

bool nearColour(QColor a, QColor b)
{
    // Each channel may differ by up to 12.
    return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 && qAbs(a.blue() - b.blue()) <= 12;
}

} // namespace ortivue::test
