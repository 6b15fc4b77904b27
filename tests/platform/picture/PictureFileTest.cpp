/*
 * Qt Test cases for reading picture files into a Picture and writing one back as JPEG. They cover
 * the error number each failure gives and its text, the pixel format kept on loading, the JFIF
 * files written and how the quality factor maps to JPEG quality, and that a failed save leaves the
 * old file as it was. They also check that headers claiming huge sizes are refused before pixel
 * memory is taken. The helpers in the anonymous namespace make test pictures and forge PNG and
 * JPEG files byte by byte, so a header can claim any size while the rest of the file stays valid.
 */
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureEffects.h"
#include "platform/picture/PictureFile.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace ortivue;

namespace {

// PICTURE_FIXTURES is a string literal joined with "/" at compile time, so the name is appended to
// that folder path.
QString fixture(const QString& name)
{
    return QStringLiteral(PICTURE_FIXTURES "/") + name;
}

// A picture with detail everywhere, so JPEG sizes respond to the quality.
Picture patternPicture(int width, int height)
{
    // Each channel is a different function of x and y, reduced modulo 256 by the uchar cast, so
    // neighbouring pixels differ everywhere; for x = 2, y = 1 the bytes are 15, 9 and 7.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // Writes raw bytes: Format_RGB888 stores three bytes per pixel in R, G, B order, and only
        // the first width * 3 bytes of each line are touched.
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uchar(x * 7 + y);
            row[3 * x + 1] = uchar((x ^ y) * 3);
            row[3 * x + 2] = uchar(y * 5 + ((x * y) & 31));
        }
    }
    return Picture(image);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int largestChannelDifference(const QImage& a, const QImage& b)
{
    // Both images are converted to RGB888 so the comparison is per byte whatever their formats;
    // the loops follow the first image's size, so the second must be at least as large.
    const QImage left = a.convertToFormat(QImage::Format_RGB888);
    const QImage right = b.convertToFormat(QImage::Format_RGB888);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int i = 0; i < left.width() * 3; ++i)
            largest = std::max(largest, std::abs(left.constScanLine(y)[i] - right.constScanLine(y)[i]));
    return largest;
}

// Number of colour components declared in the baseline frame header of a JPEG file.
int jpegComponents(const QByteArray& file)
{
    // After the first FF C0 marker come a two-byte length, a precision byte, and a two-byte height
    // and width, so the component count sits at frame + 9; -1 is returned when there is no
    // baseline frame header.
    const int frame = file.indexOf("\xFF\xC0");
    return frame < 0 ? -1 : quint8(file.at(frame + 9));
}

quint32 crc32(const QByteArray& bytes)
{
    // Bit-by-bit reflected CRC-32 as PNG chunk checksums use: start from all ones, shift each byte
    // through eight steps, invert at the end. 0 - (crc & 1) is all ones when the low bit is set
    // and zero otherwise, so the polynomial is folded in only then.
    quint32 crc = 0xFFFFFFFF;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    // PNG and JPEG store sizes and lengths most significant byte first.
    qToBigEndian(value, out.data());
    return out;
}

// A PNG chunk with its length and checksum.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data, quint32 claimedLength)
{
    // The checksum covers the real type and data, so a reader sees a well-formed chunk whose only
    // false field is the claimed length.
    return bigEndian(claimedLength) + type + data + bigEndian(crc32(type + data));
}

// A small valid PNG whose header claims `width` x `height`, optionally with a text chunk
// whose length field claims `textLength` bytes.
QByteArray pngClaiming(quint32 width, quint32 height, quint32 textLength = 0)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    // A real 4 x 3 PNG is encoded first so the other header fields and the image data after them
    // are valid.
    QImage(4, 3, QImage::Format_RGB888).save(&buffer, "PNG");
    // After the 8-byte signature come IHDR's 4-byte length and 4-byte type, so its 13 data bytes
    // start at 16; width and height are its first two 4-byte fields.
    QByteArray header = file.mid(16, 13);
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    // The IHDR chunk is rebuilt with a fresh checksum, so a reader finds only the size fields
    // changed.
    QByteArray out = file.left(8) + pngChunk("IHDR", header, 13);
    // With textLength 0 no text chunk is added; otherwise it sits between IHDR and the image data,
    // so a reader meets the false length before any pixels.
    if (textLength)
        out += pngChunk("tEXt", "Comment\0x", textLength);
    // 8 + 25 skips the signature and the original IHDR chunk (4 length, 4 type, 13 data, 4 CRC),
    // keeping the rest of the encoded file unchanged.
    return out + file.mid(8 + 25);
}

// The colour fixture with its frame header claiming `width` x `height`.
QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QByteArray file = contentsOf(fixture("colour-24bit.jpg"));
    // The frame header holds the height at frame + 5 and the width at frame + 7, two bytes each;
    // only these change, so the scan data stays that of the small fixture.
    const int frame = file.indexOf("\xFF\xC0");
    qToBigEndian(height, file.data() + frame + 5);
    qToBigEndian(width, file.data() + frame + 7);
    return file;
}

} // namespace

class PictureFileTest : public QObject {
    Q_OBJECT

private slots:
    void errorTexts_data();
    void errorTexts();
    void badFilesGiveErrorAndNoPicture_data();
    void badFilesGiveErrorAndNoPicture();
    void loadKeepsBitsPerPixel_data();
    void loadKeepsBitsPerPixel();
    void savedFileIsColourJfifThatLoadsBack_data();
    void savedFileIsColourJfifThatLoadsBack();
    void qualityFactorScale();
    void saveFailureKeepsOldFile_data();
    void saveFailureKeepsOldFile();
    void extremeSizesLoadTakeEffectsAndSave_data();
    void extremeSizesLoadTakeEffectsAndSave();
    void claimedSizesAreCheckedBeforeDecoding_data();
    void claimedSizesAreCheckedBeforeDecoding();
    void memoryLimitRefusesLargePictures_data();
    void memoryLimitRefusesLargePictures();
};

void PictureFileTest::errorTexts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // The texts are compared character for character, so their exact spelling is part of what each
    // row checks.
    QTest::newRow("file not found") << 53 << "File not found";
    QTest::newRow("memory, first number") << 20001 << "Not enough memory available";
    QTest::newRow("memory, second number") << 20003 << "Not enough memory available";
    QTest::newRow("parameter, spelled as users know it") << 20013 << "Invalid parmameter passed";
    // Rows at both ends of a range check that every number in it maps to the same text.
    QTest::newRow("internal range start") << 20030 << "Internal Error - Call LEAD";
    QTest::newRow("internal range end") << 20062 << "Internal Error - Call LEAD";
    QTest::newRow("palette pair") << 20064 << "Fixed palette data not found";
    QTest::newRow("end-of-line range") << 20077 << "Premature end-of-line code";
    QTest::newRow("no scanner") << 20082 << "Twain no Data Source";
    QTest::newRow("apostrophe kept") << 20084 << "Twain DS or DSM reported error, app shouldn't";
    QTest::newRow("last") << 20090 << "Twain operation was cancelled";
    // Zero, negatives and numbers in the gaps between known ones must all map to an empty text.
    for (int unknown : {0, -1, 52, 20010, 20016, 20020, 20066, 20069, 20091})
        QTest::newRow(qPrintable(QStringLiteral("unknown %1").arg(unknown))) << unknown << QString();
}

void PictureFileTest::errorTexts()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(DecodeError(number), text);
}

void PictureFileTest::badFilesGiveErrorAndNoPicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // Damage inside a file of a known kind gives 20007, contents that are not a readable picture
    // give 20009, a path that exists but cannot be opened as a file gives 20014, a missing file 53
    // and an empty name 20008.
    QTest::newRow("truncated JPEG") << fixture("truncated.jpg") << 20007 << "Error reading file";
    QTest::newRow("corrupt JPEG scan data") << fixture("corrupt-scan-data.jpg") << 20007 << "Error reading file";
    QTest::newRow("corrupt JPEG frame header") << fixture("corrupt-frame-header.jpg") << 20007 << "Error reading file";
    QTest::newRow("zero-byte file") << fixture("empty.jpg") << 20009 << "Invalid file format";
    QTest::newRow("BMP header lying about its size") << fixture("bmp-lying-header.bmp") << 20007 << "Error reading file";
    QTest::newRow("truncated PNG") << fixture("truncated.png") << 20007 << "Error reading file";
    // Here a .jpg name holding PNG data is expected to be refused as an invalid format rather than
    // read by its contents.
    QTest::newRow("PNG data with a .jpg name") << fixture("png-data-named.jpg") << 20009 << "Invalid file format";
    QTest::newRow("missing file") << fixture("no-such-picture.jpg") << 53 << "File not found";
    QTest::newRow("a folder") << QStringLiteral(PICTURE_FIXTURES) << 20014 << "Not able to open file";
    QTest::newRow("empty name") << QString() << 20008 << "Invalid filename specified";
}

void PictureFileTest::badFilesGiveErrorAndNoPicture()
{
    QFETCH(QString, path);
    QFETCH(int, number);
    QFETCH(QString, text);
    Picture picture = patternPicture(4, 4); // whatever it held before must go
    QCOMPARE(loadPictureFile(path, picture), number);
    QVERIFY(!picture.holdsPicture());
    // The returned number is also checked against its text, tying each failure to the words shown
    // for it.
    QCOMPARE(DecodeError(number), text);
}

void PictureFileTest::loadKeepsBitsPerPixel_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");

    // Static so the files outlive this data function: the rows run in loadKeepsBitsPerPixel after
    // it returns, and a local TempFolder would remove the files first.
    static test::TempFolder folder;
    const QImage colour = patternPicture(20, 10).image();
    colour.save(folder.file("colour.bmp"), "BMP");
    colour.save(folder.file("colour.png"), "PNG");
    // Converting through Grayscale8 to Indexed8 gives a palette of grey entries, which the loader
    // is expected to return as Format_Grayscale8 at 8 bits per pixel.
    QImage paletted = colour.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_Indexed8);
    paletted.save(folder.file("grey-palette.bmp"), "BMP");
    // Filed pictures carry the picture name as their only extension.
    QFile::copy(fixture("colour-24bit.jpg"), folder.file("12345.202612131"));

    QTest::newRow("grey JPEG") << fixture("grey-8bit.jpg") << 8 << int(QImage::Format_Grayscale8) << QSize(40, 30);
    QTest::newRow("colour JPEG") << fixture("colour-24bit.jpg") << 24 << int(QImage::Format_RGB888) << QSize(48, 32);
    // The name has no picture suffix, so this row expects the JPEG to be recognised from its
    // contents.
    QTest::newRow("JPEG under a picture name") << folder.file("12345.202612131") << 24 << int(QImage::Format_RGB888)
                                               << QSize(48, 32);
    QTest::newRow("24-bit BMP") << folder.file("colour.bmp") << 24 << int(QImage::Format_RGB888) << QSize(20, 10);
    QTest::newRow("8-bit grey BMP") << folder.file("grey-palette.bmp") << 8 << int(QImage::Format_Grayscale8)
                                    << QSize(20, 10);
    QTest::newRow("PNG") << folder.file("colour.png") << 24 << int(QImage::Format_RGB888) << QSize(20, 10);
}

void PictureFileTest::loadKeepsBitsPerPixel()
{
    QFETCH(QString, path);
    QFETCH(int, bitsPerPixel);
    QFETCH(int, format);
    QFETCH(QSize, size);
    Picture picture;
    // Zero means success; bits per pixel, image format and size must all match the row.
    QCOMPARE(loadPictureFile(path, picture), 0);
    QCOMPARE(picture.bitsPerPixel(), bitsPerPixel);
    QCOMPARE(int(picture.image().format()), format);
    QCOMPARE(picture.image().size(), size);
}

void PictureFileTest::savedFileIsColourJfifThatLoadsBack_data()
{
    QTest::addColumn<bool>("grey");
    QTest::newRow("colour picture") << false;
    QTest::newRow("grey picture") << true;
}

void PictureFileTest::savedFileIsColourJfifThatLoadsBack()
{
    QFETCH(bool, grey);
    test::TempFolder folder;
    Picture picture = patternPicture(64, 48);
    if (grey)
        greyPicture(picture);
    const QString path = folder.file("99.202612131");
    // Factor 2 is the best quality on the scale (quality 100, see qualityFactorScale).
    QCOMPARE(savePictureJpeg(picture, path, 2), 0);

    const QByteArray file = contentsOf(path);
    // FF D8 is the start-of-image marker and FF E0 the APP0 segment; after its two-byte length, at
    // offset 6, comes the identifier "JFIF" with a terminating zero.
    QVERIFY(file.startsWith("\xFF\xD8\xFF\xE0"));
    QCOMPARE(file.mid(6, 5), QByteArray("JFIF\0", 5));
    QCOMPARE(jpegComponents(file), 3);
    // Hidden files are listed too, so only the target may remain and the save leaves no temporary
    // file beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"99.202612131"});

    Picture loaded;
    QCOMPARE(loadPictureFile(path, loaded), 0);
    QCOMPARE(loaded.bitsPerPixel(), 24);
    QCOMPARE(loaded.image().size(), QSize(64, 48));
    // Lossy compression changes bytes a little even at quality 100, so up to 24 per channel is
    // accepted.
    QVERIFY2(largestChannelDifference(loaded.image(), picture.image()) <= 24, "best quality must stay close");
}

void PictureFileTest::qualityFactorScale()
{
    // The factor maps onto JPEG quality in reverse: 2 gives 100, 255 gives 5, and values outside
    // 2..255 are clamped to those ends.
    QCOMPARE(jpegQualityFromFactor(2), 100);
    QCOMPARE(jpegQualityFromFactor(255), 5);
    QCOMPARE(jpegQualityFromFactor(1), 100);
    QCOMPARE(jpegQualityFromFactor(-40), 100);
    QCOMPARE(jpegQualityFromFactor(300), 5);
    // No step from 2 up to 255 may raise the quality, so the mapping is non-increasing over the
    // whole range.
    for (int factor = 3; factor <= 255; ++factor)
        QVERIFY2(jpegQualityFromFactor(factor) <= jpegQualityFromFactor(factor - 1), qPrintable(QString::number(factor)));

    // The scale as users see it: a larger factor gives a smaller file.
    test::TempFolder folder;
    const Picture picture = patternPicture(160, 120);
    // Starts at the largest qint64 so the first file always passes the strictly-smaller check.
    qint64 previousSize = std::numeric_limits<qint64>::max();
    // Each larger factor must give a strictly smaller file, which relies on patternPicture having
    // detail everywhere.
    for (int factor : {2, 20, 60, 255}) {
        const QString path = folder.file(QStringLiteral("q%1.jpg").arg(factor));
        QCOMPARE(savePictureJpeg(picture, path, factor), 0);
        const qint64 size = QFileInfo(path).size();
        QVERIFY2(size < previousSize, qPrintable(QStringLiteral("factor %1").arg(factor)));
        previousSize = size;
    }
}

void PictureFileTest::saveFailureKeepsOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("number");
    // Each fault picks a setup branch in saveFailureKeepsOldFile; the number is the error the save
    // must return.
    QTest::newRow("missing folder") << "missing folder" << 20014;
    QTest::newRow("read-only folder") << "read-only folder" << 20014;
    QTest::newRow("read-only old file") << "read-only file" << 20014;
    QTest::newRow("disk full while writing") << "file size limit" << 20005;
    QTest::newRow("empty picture") << "empty picture" << 20002;
    QTest::newRow("wider than JPEG allows") << "too wide" << 20011;
    QTest::newRow("target is a folder") << "target is a folder" << 20014;
}

void PictureFileTest::saveFailureKeepsOldFile()
{
    QFETCH(QString, fault);
    QFETCH(int, number);
    test::TempFolder folder;
    const QString target = folder.file("12345.000");
    // The old file is a real JPEG whose bytes are compared exactly afterwards.
    QVERIFY(QFile::copy(fixture("colour-24bit.jpg"), target));
    const QByteArray oldContents = contentsOf(target);
    Picture picture = patternPicture(400, 300);
    // Most faults save over the existing target; the missing-folder and folder-in-the-way cases
    // point the save elsewhere.
    QString savePath = target;

    if (fault == "missing folder") {
        savePath = folder.file("no-such-folder/12345.000");
    } else if (fault == "read-only folder") {
        // The superuser is not held back by file permissions, so the save would succeed and the
        // row cannot test anything.
        if (::geteuid() == 0)
            QSKIP("permissions do not hold back the superuser");
        // Without write permission on the folder, no new or temporary file can be created in it.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    } else if (fault == "read-only file") {
        if (::geteuid() == 0)
            QSKIP("permissions do not hold back the superuser");
        QFile::setPermissions(target, QFile::ReadOwner);
    } else if (fault == "empty picture") {
        picture = Picture();
    } else if (fault == "too wide") {
        // JPEG stores the width in 16 bits, so 65536 is one more than the widest frame a header
        // can hold.
        QImage strip(65536, 1, QImage::Format_RGB888);
        strip.fill(Qt::gray);
        picture = Picture(strip);
    } else if (fault == "target is a folder") {
        // A folder of the same name stands where the file would go, so the final file cannot be
        // put in its place.
        QVERIFY(QDir(folder.path()).mkdir("taken"));
        savePath = folder.file("taken");
    }

    int result;
    if (fault == "file size limit") {
        // Writes beyond 1 KiB fail as on a full disk, for any user.
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Exceeding RLIMIT_FSIZE sends SIGXFSZ, which ends the process by default; with it ignored
        // the write fails instead. The 400 x 300 picture at factor 2 needs far more than 1024
        // bytes.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered, so it can be raised back to the saved value right after
        // the save.
        struct rlimit small = saved;
        small.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
        result = savePictureJpeg(picture, savePath, 2);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // The handler is restored only after the limit, so no write in between can raise the
        // signal unhandled.
        std::signal(SIGXFSZ, previousHandler);
    } else {
        result = savePictureJpeg(picture, savePath, 2);
    }
    // Write permission on the folder is given back in every row so the temporary folder can be
    // removed afterwards.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(result, number);
    QVERIFY(!DecodeError(result).isEmpty());
    // In every row, including those that save elsewhere, the original target bytes must be
    // unchanged.
    QCOMPARE(contentsOf(target), oldContents);
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{"12345.000"}); // no temporary file stays behind
}

void PictureFileTest::extremeSizesLoadTakeEffectsAndSave_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1 x 1") << QSize(1, 1);
    // 12000 x 9000 at three bytes per pixel is 324,000,000 bytes, so this row checks that a large
    // picture loads, takes each effect and saves again.
    QTest::newRow("12000 x 9000") << QSize(12000, 9000);
}

void PictureFileTest::extremeSizesLoadTakeEffectsAndSave()
{
    QFETCH(QSize, size);
    test::TempFolder folder;
    const QString path = folder.file("picture.jpg");
    {
        // The generated picture lives in its own block so it is freed before loading, and two
        // pictures of this size are never held at once.
        const Picture generated = patternPicture(size.width(), size.height());
        QVERIFY(generated.holdsPicture());
        QCOMPARE(savePictureJpeg(generated, path, 20), 0);
    }
    Picture picture;
    QCOMPARE(loadPictureFile(path, picture), 0);
    QCOMPARE(picture.image().size(), size);

    // Flip, mirror, invert, sharpen and emboss must keep the size; only greyPicture changes the
    // depth, to 8 bits.
    flipPicture(picture);
    mirrorPicture(picture);
    invertPicture(picture);
    sharpenPicture(picture);
    embossPicture(picture);
    greyPicture(picture);
    QCOMPARE(picture.image().size(), size);
    QCOMPARE(picture.bitsPerPixel(), 8);

    // Factor 255 gives the lowest quality; the file reloads at 24 bits because saves write three
    // components even from a grey picture.
    QCOMPARE(savePictureJpeg(picture, path, 255), 0);
    Picture reloaded;
    QCOMPARE(loadPictureFile(path, reloaded), 0);
    QCOMPARE(reloaded.image().size(), size);
    QCOMPARE(reloaded.bitsPerPixel(), 24);
}

void PictureFileTest::claimedSizesAreCheckedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("number");
    // Each is a few hundred bytes whose header alone used to cost up to 2 GB.
    QTest::newRow("JPEG claiming 16384 x 16384") << jpegClaiming(16384, 16384) << "jpg" << 20001;
    // 8000 x 8000 is not refused for its size; decoding starts and runs out of data, giving a read
    // error instead.
    QTest::newRow("JPEG too short for its 8000 x 8000") << jpegClaiming(8000, 8000) << "jpg" << 20007;
    QTest::newRow("PNG claiming 16384 x 16384") << pngClaiming(16384, 16384) << "png" << 20001;
    // 0x7FFFFFF0 is a length PNG allows, so the file simply ends early (read error); 0x80000010 is
    // above 2^31 - 1, the largest PNG chunk length, so the file is invalid.
    QTest::newRow("PNG text chunk claiming 2 GB") << pngClaiming(4, 3, 0x7FFFFFF0) << "png" << 20007;
    QTest::newRow("PNG chunk length past 2^31") << pngClaiming(4, 3, 0x80000010) << "png" << 20009;
    // The end chunk is 12 bytes, so cutting 6 leaves only part of it.
    QTest::newRow("PNG cut inside its end chunk") << pngClaiming(4, 3).chopped(6) << "png" << 20007;
}

void PictureFileTest::claimedSizesAreCheckedBeforeDecoding()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, suffix);
    QFETCH(int, number);
    test::TempFolder folder;
    // The suffix comes from the row, so each file is named for the format it holds.
    const QString path = folder.file("claim." + suffix);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    Picture picture;
    QCOMPARE(loadPictureFile(path, picture), number);
    QVERIFY(!picture.holdsPicture());
}

void PictureFileTest::memoryLimitRefusesLargePictures_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("JPEG") << "jpg";
    QTest::newRow("PNG") << "png";
    QTest::newRow("BMP") << "bmp";
}

void PictureFileTest::memoryLimitRefusesLargePictures()
{
    QFETCH(QString, format);
    test::TempFolder folder;
    const QString path = folder.file("large." + format);
    // The format is chosen from the file's suffix.
    QVERIFY(patternPicture(1000, 600).image().save(path)); // 1.8 MB as colour pixels
    Picture picture;
    // 1000 x 600 x 3 = 1,800,000 bytes exceeds 1 MiB (1,048,576), so 20001 is expected; 4 MiB
    // (4,194,304) is enough, and reusing the same Picture shows a refused load leaves it ready for
    // the next.
    QCOMPARE(loadPictureFileWithLimit(path, picture, qint64(1) << 20), 20001);
    QVERIFY(!picture.holdsPicture());
    QCOMPARE(loadPictureFileWithLimit(path, picture, qint64(4) << 20), 0);
    QCOMPARE(picture.image().size(), QSize(1000, 600));
}

QTEST_GUILESS_MAIN(PictureFileTest)
#include "PictureFileTest.moc"
