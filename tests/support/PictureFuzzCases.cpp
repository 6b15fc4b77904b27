/*
 * Builds picture fuzzing inputs: eight small encodings of one fixed texture in JPEG, BMP and PNG
 * (colour, grey, indexed and one-bit variants), plus any extra files given. Each case is a seed
 * copy with one to four random edits, written under the seed's suffix so the loader picks the
 * format by name. A fixed random seed reproduces the same cases.
 */
#include "support/PictureFuzzCases.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace ortivue::test {

namespace {

QImage texture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    // The noise generator has a fixed seed, so every call draws the same texture and the seed
    // bytes do not change between runs.
    QRandomGenerator noise(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 5 + noise.bounded(40)) & 255, (y * 7 + noise.bounded(40)) & 255,
                                      ((x ^ y) * 3) & 255));
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

} // namespace

QList<PictureSeed> pictureFuzzSeeds(const QStringList& extraFiles)
{
    const QImage colour = texture(120, 80);
    QList<PictureSeed> seeds{
        {encoded(colour, "JPG"), QStringLiteral("jpg")},
        {encoded(colour.convertToFormat(QImage::Format_Grayscale8), "JPG"), QStringLiteral("jpg")},
        {encoded(colour, "BMP"), QStringLiteral("bmp")},
        {encoded(colour.convertToFormat(QImage::Format_Indexed8), "BMP"), QStringLiteral("bmp")},
        {encoded(colour.convertToFormat(QImage::Format_Mono), "BMP"), QStringLiteral("bmp")},
        {encoded(colour, "PNG"), QStringLiteral("png")},
        {encoded(colour.convertToFormat(QImage::Format_Indexed8), "PNG"), QStringLiteral("png")},
        {encoded(colour.convertToFormat(QImage::Format_Grayscale8), "PNG"), QStringLiteral("png")}};
    for (const QString& path : extraFiles) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            seeds.append({file.readAll(), QFileInfo(path).suffix().toLower()});
    }
    return seeds;
}

QByteArray mutatePicture(QByteArray file, QRandomGenerator& random)
{
    const int changes = 1 + int(random.bounded(4));
    // Unlike the DICOM mutator, edits may hit any byte, including format signatures. After a cut
    // to a single byte, later edits still apply.
    for (int change = 0; change < changes && !file.isEmpty(); ++change) {
        const qsizetype at = qsizetype(random.bounded(int(file.size())));
        switch (random.bounded(4)) {
        case 0:
            file[at] = char(file.at(at) ^ (1 << random.bounded(8)));
            break;
        case 1:
            file.truncate(at + 1);
            break;
        case 2: {
            // Header fields sit in the first bytes of every kind.
            static constexpr quint32 kExtremes[] = {0, 1, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
            // Four bytes are written at a random offset within the first 160 bytes, clipped at the
            // end of the file. For example, 0x7FFF big-endian gives 00 00 7F FF, and little-endian
            // gives FF 7F 00 00.
            const qsizetype field = qsizetype(random.bounded(int(std::min<qsizetype>(file.size(), 160))));
            const quint32 value = kExtremes[random.bounded(int(std::size(kExtremes)))];
            const bool bigEndian = random.bounded(2) == 1; // JPEG and PNG fields are big-endian
            for (int i = 0; i < 4 && field + i < file.size(); ++i)
                file[field + i] = char(value >> (8 * (bigEndian ? 3 - i : i)));
            break;
        }
        default:
            // Repeats a run of up to 31 bytes in place, clipped at the end of the file.
            file.insert(at, file.mid(at, qsizetype(random.bounded(32))));
        }
    }
    return file;
}

QStringList writePictureFuzzCases(const QList<PictureSeed>& seeds, const QString& folder, int count, quint32 seed)
{
    QStringList cases;
    if (seeds.isEmpty())
        return cases;
    QRandomGenerator random(seed);
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        // Cases cycle through the seeds, and each file takes its seed's suffix, as in
        // case00003.bmp. A file that cannot be opened is skipped without drawing random numbers,
        // so the returned list may be shorter than `count`.
        const PictureSeed& original = seeds[i % seeds.size()];
        const QString path =
            QDir(folder).filePath(QStringLiteral("case%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(original.suffix));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        file.write(mutatePicture(original.bytes, random));
        cases << path;
    }
    return cases;
}

} // namespace ortivue::test
