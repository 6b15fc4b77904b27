/*
 * Checks that loadPictureFile decodes many kinds of BMP file pixel by pixel and refuses malformed
 * ones with a specific number. Helper functions fill a BmpBytes with paletted, RLE8, RLE4 or
 * direct-colour settings, and its file() bytes go through write() to one path in a temporary
 * folder before loading. Well-formed rows compare the reported bits per pixel and every pixel, top
 * row first, with alpha masked off. Malformed rows compare the returned number and require that a
 * picture which already held an image is left empty.
 */
#include "BmpBytes.h"

#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTest>

using namespace ortivue;
using test::BmpBytes;

namespace {

// Colours as 0xRRGGBB, the form BmpBytes writes into palettes and the pixel lists use.
constexpr quint32 K = 0x000000;
constexpr quint32 R = 0xFF0000;
constexpr quint32 G = 0x00FF00;
constexpr quint32 B = 0x0000FF;
constexpr quint32 W = 0xFFFFFF;
// The order fixes the palette indices used in the RLE and paletted data: 0 is K, 1 is R, 2 is G, 3
// is B.
const QList<quint32> kColours{K, R, G, B};

// Sets coloursUsed to the palette length, so the header declares exactly the four entries written.
// The compression value goes into the header unchecked, which lets rows pair it with any bit
// depth.
BmpBytes paletted(int bits, quint32 compression, qint32 width, qint32 height, const QByteArray& data)
{
    BmpBytes bmp;
    bmp.bits = bits;
    bmp.compression = compression;
    bmp.width = width;
    bmp.height = height;
    bmp.palette = kColours;
    bmp.coloursUsed = quint32(kColours.size());
    bmp.data = data;
    return bmp;
}

BmpBytes rle8(qint32 width, qint32 height, const QByteArray& data)
{
    return paletted(8, 1, width, height, data);
}

BmpBytes rle4(qint32 width, qint32 height, const QByteArray& data)
{
    return paletted(4, 2, width, height, data);
}

// Leaves the palette empty and compression at 0, the BmpBytes defaults.
BmpBytes direct(int bits, qint32 width, qint32 height, const QByteArray& data)
{
    BmpBytes bmp;
    bmp.bits = bits;
    bmp.width = width;
    bmp.height = height;
    bmp.data = data;
    return bmp;
}

// An unreadable fixture gives empty bytes, so its row fails at load time rather than while
// building data.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(PICTURE_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each int is truncated to a char, so values 0 to 255 map to one byte each.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

} // namespace

class BmpFileTest : public QObject {
    Q_OBJECT

private slots:
    void wellFormedKindsLoadEveryPixel_data();
    void wellFormedKindsLoadEveryPixel();
    void malformedFilesAreRefused_data();
    void malformedFilesAreRefused();

private:
    test::TempFolder folder_;
    // Every row reuses one path with Truncate, so each file replaces the last. A failed write
    // returns an empty path, which the load then rejects.
    QString write(const QByteArray& contents)
    {
        const QString path = folder_.file(QStringLiteral("picture.bmp"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
            return {};
        return path;
    }
};

void BmpFileTest::wellFormedKindsLoadEveryPixel_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<QList<quint32>>("pixels"); // top row first

    // Rows are bottom-up. {1,1} gives one R, and the absolute run {0,3,1,2,3,0} gives R,G,B plus a
    // pad byte to reach an even length. {0,0} ends the bottom row as R,R,G,B, {4,3} gives the top
    // row B,B,B,B, and {0,1} ends the bitmap.
    QTest::newRow("RLE8 runs, absolute run and end of line")
        << rle8(4, 2, bytes({1, 1, 0, 3, 1, 2, 3, 0, 0, 0, 4, 3, 0, 1})).file() << 8
        << QList<quint32>{B, B, B, B, R, R, G, B};
    // What the format itself skips (a delta move, an early end of line) is colour 0.
    QTest::newRow("RLE4 runs, delta move and early end of line")
        << rle4(4, 2, bytes({3, 0x12, 0, 0, 0, 2, 2, 0, 2, 0x33, 0, 1})).file() << 4
        << QList<quint32>{K, K, B, B, R, G, R, K};
    // {0,3,0x12,0x30} gives three nibbles, R,G,B, in two bytes, which is already even so no pad
    // follows. {1,0x10} then gives a fourth pixel, R.
    QTest::newRow("RLE4 absolute run of an odd length")
        << rle4(4, 1, bytes({0, 3, 0x12, 0x30, 1, 0x10, 0, 1})).file() << 4 << QList<quint32>{R, G, B, R};
    // ImageMagick encodes each RLE8 row at its stored length, so the last run of a row of
    // odd width reaches into the row's padding.
    QTest::newRow("RLE8 of odd width written by ImageMagick")
        << fixture("rle8-odd-width-padded-runs.bmp") << 8
        << QList<quint32>{R, R, B, G, G, K, K, K, K, W, B, R, G, W, K};
    // Width 5 at 8 bits is stored as 8 bytes, so 3 R plus 3 G reach 6. The loader must accept this
    // and keep only 5 pixels.
    QTest::newRow("RLE8 run ending in the row's padding")
        << rle8(5, 1, bytes({3, 1, 3, 2, 0, 1})).file() << 8 << QList<quint32>{R, R, R, G, G};
    // The end-of-bitmap mark after two R leaves the rest of the bottom row and the whole top row
    // at colour 0.
    QTest::newRow("RLE8 ending its bitmap early")
        << rle8(4, 2, bytes({2, 1, 0, 1})).file() << 8 << QList<quint32>{K, K, K, K, R, R, K, K};

    // Each 2-pixel row is 6 BGR bytes plus 2 pad bytes. The first stored row is the bottom one, so
    // 0x445566 and 0x112233 come last.
    QTest::newRow("24 bits, bottom-up")
        << direct(24, 2, 2, bytes({0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0, 0, 0xCC, 0xBB, 0xAA, 0x99, 0x88, 0x77, 0, 0}))
               .file()
        << 24 << QList<quint32>{0xAABBCC, 0x778899, 0x445566, 0x112233};
    // The negative height makes the first stored row the top one, which reverses the order of the
    // previous row's pixels.
    QTest::newRow("24 bits, top-down") << direct(24, 2, -2,
                                                 bytes({0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0, 0, 0xCC, 0xBB, 0xAA,
                                                        0x99, 0x88, 0x77, 0, 0}))
                                              .file()
                                       << 24 << QList<quint32>{0x445566, 0x112233, 0xAABBCC, 0x778899};
    // 0xA0 is 1010 in its top bits, so with palette {K,W} the row reads W,K,W,K.
    BmpBytes mono = direct(1, 4, 1, bytes({0xA0, 0, 0, 0}));
    mono.palette = {K, W};
    QTest::newRow("1 bit") << mono.file() << 1 << QList<quint32>{W, K, W, K};
    QTest::newRow("4 bits") << paletted(4, 0, 4, 1, bytes({0x12, 0x30, 0, 0})).file() << 4
                            << QList<quint32>{R, G, B, K};
    QTest::newRow("8 bits") << paletted(8, 0, 4, 1, bytes({1, 2, 3, 0})).file() << 8 << QList<quint32>{R, G, B, K};
    // The header declares the full 256 colours but the palette holds 4: the data offset
    // says where it ends.
    BmpBytes shortPalette = paletted(8, 0, 4, 1, bytes({1, 2, 3, 0}));
    // coloursUsed 0 declares 256 entries for 8 bits, but file() puts the data offset right after
    // the four entries written.
    shortPalette.coloursUsed = 0;
    QTest::newRow("8 bits, palette shorter than declared") << shortPalette.file() << 8 << QList<quint32>{R, G, B, K};
    // Little-endian 0x7C00 sets all five red bits and 0x03E0 all five green bits, giving R then G.
    QTest::newRow("16 bits, 5-5-5") << direct(16, 2, 1, bytes({0x00, 0x7C, 0xE0, 0x03})).file() << 16
                                    << QList<quint32>{R, G};
    BmpBytes fields565 = direct(16, 2, 1, bytes({0x00, 0xF8, 0x1F, 0x00}));
    fields565.compression = 3;
    fields565.masks = {0xF800, 0x07E0, 0x001F};
    QTest::newRow("16 bits, 5-6-5 bit fields") << fields565.file() << 16 << QList<quint32>{R, B};
    QTest::newRow("32 bits") << direct(32, 1, 1, bytes({0x33, 0x22, 0x11, 0x00})).file() << 32
                             << QList<quint32>{0x112233};
    // The 124-byte header carries the masks inside it. The pixel reads as 0x11223300, so the masks
    // pick 0x33 as red, 0x22 as green and 0x11 as blue.
    BmpBytes fieldsV5 = direct(32, 1, 1, bytes({0x00, 0x33, 0x22, 0x11}));
    fieldsV5.infoSize = 124;
    fieldsV5.compression = 3;
    fieldsV5.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
    QTest::newRow("32 bits, bit fields in a version 5 header") << fieldsV5.file() << 32 << QList<quint32>{0x332211};
    // The core header uses 3-byte palette entries. Index 1 is R and all others are K, so data
    // {1,0} reads R,K.
    BmpBytes core = paletted(8, 0, 2, 1, bytes({1, 0, 0, 0}));
    core.infoSize = 12;
    core.palette = QList<quint32>(256, K);
    core.palette[1] = R;
    QTest::newRow("OS/2 core header, 8 bits") << core.file() << 8 << QList<quint32>{R, K};

    // Fields that cameras and scanners get wrong over complete data.
    BmpBytes lying = direct(24, 1, 1, bytes({0x33, 0x22, 0x11, 0}));
    lying.fileSizeField = 999999;
    lying.imageSize = 777777;
    QTest::newRow("wrong file-size and image-size fields") << lying.file() << 24 << QList<quint32>{0x112233};
    // Three bytes with no pad to 4: the final row may end at the end of the file.
    QTest::newRow("last row without its padding")
        << direct(24, 1, 1, bytes({0x33, 0x22, 0x11})).file() << 24 << QList<quint32>{0x112233};
}

void BmpFileTest::wellFormedKindsLoadEveryPixel()
{
    QFETCH(QByteArray, file);
    QFETCH(int, bitsPerPixel);
    QFETCH(QList<quint32>, pixels);
    Picture picture;
    QCOMPARE(loadPictureFile(write(file), picture), 0);
    QCOMPARE(picture.bitsPerPixel(), bitsPerPixel);
    const QImage& image = picture.image();
    // The product is taken in qint64 so it cannot overflow int before being compared with the list
    // size.
    QCOMPARE(qint64(image.width()) * image.height(), pixels.size());
    QList<quint32> loaded;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            loaded.append(image.pixel(x, y) & 0xFFFFFF);
    QCOMPARE(loaded, pixels);
}

void BmpFileTest::malformedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("number");

    QTest::newRow("RLE8 run past the right edge") << rle8(4, 1, bytes({5, 1, 0, 1})).file() << 20009;
    // Width 5 is stored as 8 bytes, and 3 + 6 = 9 runs past even that padding.
    QTest::newRow("RLE8 run past the row's padding") << rle8(5, 1, bytes({3, 1, 6, 2, 0, 1})).file() << 20009;
    QTest::newRow("RLE4 run past the right edge") << rle4(4, 1, bytes({5, 0x11, 0, 1})).file() << 20009;
    QTest::newRow("RLE absolute run past the right edge")
        << rle8(4, 1, bytes({0, 5, 1, 1, 1, 1, 1, 0, 0, 1})).file() << 20009;
    // The delta {0,2,5,0} moves 5 pixels right in a row 4 wide.
    QTest::newRow("RLE delta past the right edge") << rle8(4, 2, bytes({0, 2, 5, 0, 0, 1})).file() << 20009;
    // The delta moves down 2 from the bottom row of a picture 2 rows high, which lands past the
    // top.
    QTest::newRow("RLE delta past the top") << rle8(4, 2, bytes({0, 2, 0, 2, 0, 1})).file() << 20009;
    // With height 1, the end of line after the first row leaves the second run with no row to
    // fill.
    QTest::newRow("RLE rows past the top") << rle8(4, 1, bytes({4, 1, 0, 0, 4, 1, 0, 1})).file() << 20009;
    // Unlike the rows above, the bytes here run out before the picture is complete, and these
    // cases expect 20007.
    QTest::newRow("RLE without its end-of-bitmap mark") << rle8(4, 1, bytes({4, 1, 0, 0})).file() << 20007;
    QTest::newRow("RLE cut inside an absolute run") << rle8(4, 1, bytes({0, 4, 1, 2})).file() << 20007;
    QTest::newRow("top-down RLE") << rle8(4, -1, bytes({4, 1, 0, 1})).file() << 20009;
    QTest::newRow("RLE8 compression at 4 bits per pixel") << paletted(4, 1, 4, 1, bytes({4, 1, 0, 1})).file() << 20009;
    QTest::newRow("RLE palette index past the palette") << rle8(4, 1, bytes({4, 7, 0, 1})).file() << 20009;
    BmpBytes shortPalette = paletted(8, 0, 4, 1, bytes({0, 1, 5, 0}));
    shortPalette.palette = {K, R};
    shortPalette.coloursUsed = 2;
    QTest::newRow("palette index past the palette") << shortPalette.file() << 20009;
    QTest::newRow("24 bits per pixel over 8-bit data") << direct(24, 4, 2, QByteArray(8, '\1')).file() << 20007;
    QTest::newRow("rows cut short") << direct(24, 4, 4, QByteArray(40, '\1')).file() << 20007;

    // A file cut after 1.4 KB of a picture claiming 21487 x 9210.
    BmpBytes cut = rle8(21487, 9210, QByteArray());
    cut.palette = {0x000000, 0x808080};
    while (cut.data.size() < 1400) {
        for (int run = 0; run < 84; ++run)
            cut.data.append(bytes({255, 1}));
        cut.data.append(bytes({21487 - 84 * 255, 1, 0, 0}));
    }
    QTest::newRow("1.4 KB of RLE claiming 21487 x 9210") << cut.file() << 20007;
    // Only 64 data bytes follow, yet the expected number is 20001, not 20007, so the size claim is
    // what gets reported.
    QTest::newRow("claims more memory than the limit")
        << direct(24, 20000, 20000, QByteArray(64, '\1')).file() << 20001;

    QTest::newRow("unknown compression") << paletted(8, 7, 4, 1, bytes({1, 2, 3, 0})).file() << 20015;
    QTest::newRow("JPEG inside BMP") << paletted(24, 4, 4, 1, bytes({1, 2, 3, 0})).file() << 20012;
    BmpBytes os2v2 = direct(24, 1, 1, bytes({1, 2, 3, 0}));
    os2v2.infoSize = 64;
    QTest::newRow("OS/2 2.x header") << os2v2.file() << 20012;
    QTest::newRow("7 bits per pixel") << direct(7, 4, 1, QByteArray(4, '\1')).file() << 20009;
    QTest::newRow("width 0") << direct(24, 0, 1, QByteArray(4, '\1')).file() << 20011;
    // Shifting the offset 100 bytes past the true start points past the end of the file.
    BmpBytes pastEnd = direct(24, 1, 1, bytes({1, 2, 3, 0}));
    pastEnd.dataOffsetShift = 100;
    QTest::newRow("data offset past the end") << pastEnd.file() << 20007;
    BmpBytes intoHeader = direct(24, 1, 1, bytes({1, 2, 3, 0}));
    intoHeader.dataOffsetShift = -30;
    QTest::newRow("data offset inside the header") << intoHeader.file() << 20009;
    // Keeps the 14-byte file header and only 26 of the 40 info-header bytes.
    QTest::newRow("file ending inside its header") << direct(24, 1, 1, bytes({1, 2, 3, 0})).file().left(40) << 20007;
}

void BmpFileTest::malformedFilesAreRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(int, number);
    // The picture starts with a 2×2 image, so holdsPicture checks that a failed load clears it.
    Picture picture(QImage(2, 2, QImage::Format_RGB888)); // whatever it held before must go
    QCOMPARE(loadPictureFile(write(file), picture), number);
    QVERIFY(!picture.holdsPicture());
}

QTEST_GUILESS_MAIN(BmpFileTest)
#include "BmpFileTest.moc"
