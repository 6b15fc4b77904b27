/*
 * Builds ten small valid files in seeds(): hand-made BMPs with 8-bit and 4-bit run lengths and
 * 16-bit bit fields, plus BMP, JPEG and PNG files encoded by Qt in several pixel formats.
 * mutated() applies one to four random damages to a copy of a seed, and each result is written to
 * one file and loaded with a 64 MiB memory limit. A failed load must leave no picture and return a
 * number that has a text; a successful one must stay within the limit and give the same pixels
 * when loaded a second time.
 */
#include "BmpBytes.h"

#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace ortivue;
using test::BmpBytes;

namespace {

QImage pattern(int width, int height)
{
    // qRgb keeps only the low byte of each channel, so values above 255 wrap modulo 256.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 9, y * 13, (x ^ y) * 7));
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// Run-length data for a `width` x `height` picture mixing every kind of instruction.
QByteArray runLengths(int width, int height, bool nibbles)
{
    const auto instructions = [](std::initializer_list<int> values) {
        QByteArray out;
        for (int value : values)
            out.append(char(value));
        return out;
    };
    QByteArray data;
    for (int y = 0; y < height; ++y) {
        // BMP rows run bottom-up, so the delta (0, 2, dx, dy) moves width / 2 right and two rows
        // on; a run fills the rest of row y + 2, and y += 2 keeps the loop in step, leaving rows 2
        // and 3 and half of row 4 unset.
        if (y == 2) { // a move two rows up, into the middle of the row
            data += instructions({0, 2, width / 2, 2, width / 2, nibbles ? 0x21 : 2});
            y += 2;
        } else {
            // Other rows are a run, an absolute block of four and a run: for width 24 that is 12 +
            // 4 + 8 = 24 pixels. In 4-bit data a colour byte holds two indices used in turn, so
            // 0x12 alternates 1 and 2.
            data += instructions({width / 2, nibbles ? 0x12 : 1});
            // Absolute mode (0, 4) is followed by four indices: four bytes at 8 bits, two bytes of
            // nibbles at 4 bits, both even counts, so no pad byte is needed.
            data += nibbles ? instructions({0, 4, 0x31, 0x02}) : instructions({0, 4, 3, 1, 0, 2});
            data += instructions({width / 2 - 4, nibbles ? 0x33 : 3});
        }
        // (0, 0) ends each line; (0, 1) after the loop ends the bitmap.
        data += instructions({0, 0});
    }
    return data + instructions({0, 1});
}

QList<QByteArray> seeds()
{
    const QImage colour = pattern(24, 16);
    BmpBytes rle8;
    rle8.bits = 8;
    // Compression 1, 2 and 3 are the BMP codes for 8-bit runs, 4-bit runs and bit fields; the
    // copies below reuse width, height and palette.
    rle8.compression = 1;
    rle8.width = 24;
    rle8.height = 16;
    rle8.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    rle8.data = runLengths(24, 16, false);
    BmpBytes rle4 = rle8;
    rle4.bits = 4;
    rle4.compression = 2;
    rle4.data = runLengths(24, 16, true);
    BmpBytes fields = rle8;
    fields.bits = 16;
    fields.compression = 3;
    fields.palette.clear();
    // 5-6-5 masks for 16-bit pixels; a row is 48 bytes, already a multiple of four, so 24 * 16 * 2
    // bytes need no padding.
    fields.masks = {0xF800, 0x07E0, 0x001F};
    fields.data = QByteArray(24 * 16 * 2, '\x5A');
    return {rle8.file(),
            rle4.file(),
            fields.file(),
            encoded(colour, "BMP"),
            encoded(colour.convertToFormat(QImage::Format_Indexed8), "BMP"),
            encoded(colour.convertToFormat(QImage::Format_Mono), "BMP"),
            encoded(colour, "JPG"),
            encoded(colour.convertToFormat(QImage::Format_Grayscale8), "JPG"),
            encoded(colour, "PNG"),
            encoded(colour.convertToFormat(QImage::Format_Indexed8), "PNG")};
}

// One random change of the kinds that damaged files show: flipped bytes, a cut, a
// field set to an extreme value, a run of bytes repeated.
QByteArray mutated(QByteArray file, QRandomGenerator& random)
{
    // One to four changes; the loop also stops if the file has become empty.
    const int changes = 1 + int(random.bounded(4));
    for (int change = 0; change < changes && !file.isEmpty(); ++change) {
        const int at = int(random.bounded(file.size()));
        switch (random.bounded(4)) {
        case 0:
            file[at] = char(file.at(at) ^ (1 << random.bounded(8)));
            break;
        case 1:
            // Keeps bytes 0 to at, so at least one byte always remains.
            file.truncate(at + 1);
            break;
        case 2: {
            static constexpr quint32 kExtremes[] = {0, 1, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
            // Extreme values go within the first 128 bytes, where headers keep sizes and counts,
            // written as up to four little-endian bytes and cut off at the file end.
            const int field = int(random.bounded(std::min<qsizetype>(file.size(), 128)));
            const quint32 value = kExtremes[random.bounded(int(std::size(kExtremes)))];
            for (int i = 0; i < 4 && field + i < file.size(); ++i)
                file[field + i] = char(value >> (8 * i));
            break;
        }
        default:
            // Repeats 0 to 15 bytes starting at at, fewer near the end of the file.
            file.insert(at, file.mid(at, int(random.bounded(16))));
        }
    }
    return file;
}

} // namespace

// Damaged files of every kind either load as a whole picture or fail with an error
// number; under the sanitizers, no read or write ever leaves the file's or the
// picture's memory.
class PictureFuzzTest : public QObject {
    Q_OBJECT

private slots:
    void mutatedFilesLoadWholeOrFail()
    {
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("mutated"));
        QRandomGenerator random(20261213); // the same files on every run
        constexpr qint64 kLimit = qint64(64) << 20;
        const QList<QByteArray> originals = seeds();
        int loaded = 0;
        int refused = 0;
        for (const QByteArray& original : originals) {
            QVERIFY(!original.isEmpty());
            for (int round = 0; round < 300; ++round) {
                // Round 0 loads the seed unchanged, and it must succeed.
                const QByteArray contents = round == 0 ? original : mutated(original, random);
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(file.write(contents), contents.size());
                file.close();

                Picture picture;
                const int result = loadPictureFileWithLimit(path, picture, kLimit);
                if (result != 0) {
                    QVERIFY2(!picture.holdsPicture(), qPrintable(QString::number(result)));
                    QVERIFY2(!DecodeError(result).isEmpty(), qPrintable(QString::number(result)));
                    QVERIFY(round > 0);
                    ++refused;
                    continue;
                }
                ++loaded;
                QVERIFY(picture.holdsPicture());
                // A successful load must also keep its image within the memory limit.
                QVERIFY(qint64(picture.image().sizeInBytes()) <= kLimit);
                // Every pixel comes from the file, so a second load gives the same picture.
                Picture again;
                QCOMPARE(loadPictureFileWithLimit(path, again, kLimit), 0);
                QVERIFY(again.image() == picture.image());
            }
        }
        qInfo("%d mutated files loaded, %d refused", loaded, refused);
        // More loads than seeds means at least one mutated file loaded, and at least one was
        // refused, so the damage is neither always harmless nor always fatal.
        QVERIFY(loaded > int(originals.size()) && refused > 0);
    }
};

QTEST_GUILESS_MAIN(PictureFuzzTest)
#include "PictureFuzzTest.moc"
