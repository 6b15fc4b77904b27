/*
 * Builds DICOM fuzzing inputs in two stages. First, DCMTK writes two small valid images, and its
 * command-line tools re-encode them into four compressed seeds. Then each fuzz case is a seed copy
 * damaged by one to four random edits. No edit touches the 132-byte lead-in (the 128-byte preamble
 * and the "DICM" marker). The same seed list, count and random seed give the same cases, so a
 * failing case can be reproduced.
 */
#include "support/DicomFuzzCases.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <vector>

namespace ortivue::test {

namespace {

// Both seed images share this 96 by 64 size, which putCommon writes as Rows and Columns.
constexpr int kWidth = 96;
constexpr int kHeight = 64;

// Writes the identity and geometry fields that both seed images share. Three fresh unique
// identifiers are generated, so every seed file is a distinct instance, study and series.
void putCommon(DcmDataset& data)
{
    char uid[100];
    data.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    data.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    data.putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    data.putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    data.putAndInsertString(DCM_PatientName, "Fuzz^Case");
    data.putAndInsertString(DCM_PatientID, "9009");
    data.putAndInsertUint16(DCM_Rows, kHeight);
    data.putAndInsertUint16(DCM_Columns, kWidth);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
}

// Writes a 12-bit greyscale image stored in 16-bit words. Pixel values stay below 4096, within the
// stored bits. For example, pixel 96 (row 1, column 0) is (96*37 + 11) % 4096 = 3563.
bool writeGrey16(const QString& path)
{
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    putCommon(data);
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data.putAndInsertUint16(DCM_BitsAllocated, 16);
    data.putAndInsertUint16(DCM_BitsStored, 12);
    data.putAndInsertUint16(DCM_HighBit, 11);
    data.putAndInsertString(DCM_WindowCenter, "2000");
    data.putAndInsertString(DCM_WindowWidth, "3000");
    std::vector<Uint16> pixels(size_t(kWidth * kHeight));
    for (int i = 0; i < kWidth * kHeight; ++i)
        pixels[size_t(i)] = Uint16((i * 37 + (i / kWidth) * 11) % 4096);
    data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), Uint32(pixels.size()));
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

// Writes an 8-bit RGB image with interleaved samples (planar configuration 0). Each pixel's three
// samples are derived from its column, its row and their XOR, so neighbouring pixels differ.
bool writeColour(const QString& path)
{
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    putCommon(data);
    data.putAndInsertUint16(DCM_SamplesPerPixel, 3);
    data.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    data.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    data.putAndInsertUint16(DCM_BitsAllocated, 8);
    data.putAndInsertUint16(DCM_BitsStored, 8);
    data.putAndInsertUint16(DCM_HighBit, 7);
    std::vector<Uint8> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c : {x * 2, y * 3, (x ^ y) * 5})
                pixels.push_back(Uint8(c));
    data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), Uint32(pixels.size()));
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

// Runs a DCMTK tool as "tool options... in out". Success requires a normal exit with code 0 within
// 30 seconds. A tool that cannot be started also counts as failure.
bool convert(const QString& tool, const QStringList& options, const QString& in, const QString& out)
{
    QProcess process;
    process.start(tool, options + QStringList{in, out});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Where an image header field's value sits: the tag (group, element little-endian) and an
// explicit "US" with a 2-byte length, then the value.
qsizetype valueOf(const QByteArray& file, quint16 element)
{
    // Searches from byte 132 for the tag followed by the VR "US". The value starts 8 bytes after
    // the match (4 tag bytes, 2 VR bytes, 2 length bytes). The bound check keeps both value bytes
    // inside the file; otherwise -1 is returned.
    const QByteArray tag = QByteArray("\x28\x00", 2) + char(element & 0xFF) + char(element >> 8) + "US";
    const qsizetype at = file.indexOf(tag, 132);
    return at < 0 || at + 10 > file.size() ? -1 : at + 8;
}

} // namespace

// The order of the list fixes the indices used below: 0 and 1 are written directly, 2 to 5 are
// converted from them. On any failure the result is an empty list and files already written stay
// in the folder.
QStringList writeDicomFuzzSeeds(const QString& folder, QString& error)
{
    const QDir dir(folder);
    const QString grey = dir.filePath(QStringLiteral("grey16.dcm"));
    const QString colour = dir.filePath(QStringLiteral("colour.dcm"));
    QStringList seeds{grey, colour, dir.filePath(QStringLiteral("grey-rle.dcm")),
                      dir.filePath(QStringLiteral("colour-rle.dcm")), dir.filePath(QStringLiteral("colour-jpeg.dcm")),
                      dir.filePath(QStringLiteral("grey-lossless.dcm"))};
    if (!writeGrey16(grey) || !writeColour(colour)) {
        error = QStringLiteral("DCMTK could not write the seed files");
        return {};
    }
    // RLE goes to both images, JPEG baseline (+eb) to the colour image and JPEG lossless (+e1) to
    // the grey one. The chain stops at the first tool that fails.
    if (!convert(QStringLiteral("dcmcrle"), {}, grey, seeds[2]) || !convert(QStringLiteral("dcmcrle"), {}, colour, seeds[3])
        || !convert(QStringLiteral("dcmcjpeg"), {QStringLiteral("+eb")}, colour, seeds[4])
        || !convert(QStringLiteral("dcmcjpeg"), {QStringLiteral("+e1")}, grey, seeds[5])) {
        error = QStringLiteral("dcmcrle or dcmcjpeg failed");
        return {};
    }
    return seeds;
}

QByteArray mutateDicom(QByteArray file, QRandomGenerator& random)
{
    // Makes one to four edits, each at a random offset at or past byte 132.
    const int changes = 1 + int(random.bounded(4));
    for (int change = 0; change < changes && file.size() > 132; ++change) {
        // The truncation case leaves at least 133 bytes, so the loop condition only matters for
        // inputs that are already short.
        const qsizetype at = 132 + qsizetype(random.bounded(int(file.size() - 132)));
        switch (random.bounded(5)) {
        case 0:
            file[at] = char(file.at(at) ^ (1 << random.bounded(8)));
            break;
        case 1:
            file.truncate(at + 1);
            break;
        case 2:
            // Repeats a run of up to 63 bytes in place. mid() clips the run at the end of the
            // file.
            file.insert(at, file.mid(at, qsizetype(random.bounded(64))));
            break;
        case 3:
            file[at] = char(random.bounded(256));
            break;
        default: {
            // Rows, Columns, Samples per Pixel, Bits Allocated, Bits Stored.
            static constexpr quint16 kFields[] = {0x0010, 0x0011, 0x0002, 0x0100, 0x0101};
            static constexpr quint16 kExtremes[] = {0, 1, 3, 7, 17, 255, 0x7FFF, 0x8000, 0xFFFF};
            // A header field not found (for example, removed by an earlier cut) skips this edit,
            // but the edit still counts toward `changes`.
            const qsizetype value = valueOf(file, kFields[random.bounded(int(std::size(kFields)))]);
            if (value < 0)
                break;
            const quint16 extreme = kExtremes[random.bounded(int(std::size(kExtremes)))];
            // The extreme is written little-endian, matching the explicit little-endian transfer
            // syntax the seeds were saved with.
            file[value] = char(extreme & 0xFF);
            file[value + 1] = char(extreme >> 8);
        }
        }
    }
    return file;
}

QStringList writeDicomFuzzCases(const QStringList& seeds, const QString& folder, int count, quint32 seed)
{
    // Seed files that cannot be read are dropped. With none left, no cases are written.
    QList<QByteArray> originals;
    for (const QString& path : seeds) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            originals << file.readAll();
    }
    QStringList cases;
    if (originals.isEmpty())
        return cases;
    QRandomGenerator random(seed);
    QDir().mkpath(folder);
    // Cases cycle through the seeds (case i uses seed i % seeds), named case00000.dcm and up. A
    // file that cannot be opened is skipped without drawing random numbers, so the returned list
    // may be shorter than `count`.
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("case%1.dcm").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        file.write(mutateDicom(originals[i % originals.size()], random));
        cases << path;
    }
    return cases;
}

} // namespace ortivue::test
