/*
 * Builds DICOM samples in a temporary folder with DCMTK, some converted by DCMTK's command-line
 * tools and some deliberately truncated, relabelled or overstated, and checks that the picture
 * loaders open good ones to the expected pixels and refuse bad ones with a reason. initTestCase
 * writes the samples the other tests and data functions read, and grey_ and colour_ keep the two
 * base files. Loads go through loadPictureFile, loadPictureFileWithReason,
 * loadPictureForViewWithReason, readDicomPicture and PictureBatchLoad::loadAll. The memory test
 * shrinks the process address space so that single workers run out of memory while the rest of the
 * batch still loads.
 */
#include "platform/dicom/DicomFrameCheck.h"
#include "platform/dicom/DicomObject.h"
#include "platform/dicom/DicomPictureReader.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "support/TempFolder.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace ortivue;

namespace {

// Every generated sample is 40 × 30 unless it sets its own Rows and Columns.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// 12-bit grey ramp in 16-bit words: value = 40 * x + y.
Uint16 greyValue(int x, int y)
{
    // The largest value, at (39, 29), is 40 × 39 + 29 = 1589, well inside the 12 bits stored;
    // values rise by 40 per column, so the window centre 800 falls at x = 20 on row 0.
    return Uint16(40 * x + y);
}

// Channels stay below 256 everywhere, e.g. at (39, 29) red 234, green 232, blue 204, so qRgb never
// clips and decoded pixels can be compared exactly.
QRgb colourValue(int x, int y)
{
    return qRgb(x * 6, y * 8, (x + y) * 3);
}

// Header fields every sample shares; each call generates fresh instance, study and series UIDs,
// reusing one buffer because each UID is put before the next is generated.
void putCommon(DcmDataset& data, const char* patientName)
{
    char uid[100];
    data.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    data.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    data.putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    data.putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    // Declares the text as UTF-8, which the non-Latin patient name in writeGrey16 needs.
    data.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    data.putAndInsertString(DCM_PatientName, patientName);
    data.putAndInsertString(DCM_PatientID, "2002");
    data.putAndInsertString(DCM_Modality, "IO");
    data.putAndInsertUint16(DCM_Rows, kHeight);
    data.putAndInsertUint16(DCM_Columns, kWidth);
    // Unsigned samples.
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
}

// A 16-bit grey X-ray with a window that maps 400 .. 1200 onto black .. white.
bool writeGrey16(const QString& path)
{
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    putCommon(data, "김^철수");
    // One sample per pixel, MONOCHROME2, where larger values are brighter.
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data.putAndInsertUint16(DCM_BitsAllocated, 16);
    // Each sample takes 16 bits, of which 12 are used, with the high bit at 11.
    data.putAndInsertUint16(DCM_BitsStored, 12);
    data.putAndInsertUint16(DCM_HighBit, 11);
    data.putAndInsertString(DCM_WindowCenter, "800");
    data.putAndInsertString(DCM_WindowWidth, "800");
    // Row-major: pixel (x, y) sits at y × 40 + x.
    std::vector<Uint16> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y * kWidth + x)] = greyValue(x, y);
    data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), Uint32(pixels.size()));
    // Explicit VR little endian, so these samples are uncompressed.
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

// bits selects 8-bit samples holding the colour ramp, or 16-bit samples all set to 1000 that the
// loaders must refuse.
bool writeColour(const QString& path, int bits)
{
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    putCommon(data, "Lee^Younghee");
    data.putAndInsertUint16(DCM_SamplesPerPixel, 3);
    data.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    // Planar configuration 0 interleaves R, G and B per pixel, the order the loop below pushes
    // them in.
    data.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    data.putAndInsertUint16(DCM_BitsAllocated, Uint16(bits));
    data.putAndInsertUint16(DCM_BitsStored, Uint16(bits));
    data.putAndInsertUint16(DCM_HighBit, Uint16(bits - 1));
    if (bits == 8) {
        std::vector<Uint8> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c : {qRed(colourValue(x, y)), qGreen(colourValue(x, y)), qBlue(colourValue(x, y))})
                    pixels.push_back(Uint8(c));
        data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), Uint32(pixels.size()));
    } else {
        // The values do not matter; only the 16-bit colour layout is under test.
        std::vector<Uint16> pixels(size_t(kWidth * kHeight * 3), 1000);
        data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), Uint32(pixels.size()));
    }
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

// Common header only, with no pixel data element, for the "no pixel data" refusal.
bool writeWithoutPixels(const QString& path)
{
    DcmFileFormat file;
    putCommon(*file.getDataset(), "No^Pixels");
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

// Converts with one of DCMTK's command-line tools (dcmcjpeg, dcmcrle).
bool convert(const QString& tool, const QStringList& options, const QString& in, const QString& out)
{
    QProcess process;
    process.start(tool, options + QStringList{in, out});
    // Succeeds only if the tool started, ended normally within 30 seconds and returned 0; a tool
    // that is not installed fails the check in initTestCase.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A file that cannot be opened gives an empty array.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate lets the damaged-file loop write over one path every round.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// A valid RLE file of a black 16384 x 16384 8-bit frame: 4 MB that decode to 256 MB.
bool writeLargeBlackRle(const QString& path)
{
    constexpr int kSide = 16384;
    QByteArray segment;
    // Each row is 16384 / 128 = 128 replicate runs of two bytes, 256 bytes a row, so all 16384
    // rows make the 4 MB segment.
    for (int row = 0; row < kSide; ++row)
        for (int run = 0; run < kSide / 128; ++run)
            segment.append(char(-127)).append('\0'); // 128 zero bytes
    // The RLE header is sixteen 32-bit little-endian words, 64 bytes; only the segment count and
    // the first segment's offset are set.
    QByteArray fragment(64, '\0');
    fragment[0] = 1; // one segment
    fragment[4] = 64; // starting after the header
    fragment += segment;
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    putCommon(data, "Large^Black");
    data.putAndInsertUint16(DCM_Rows, kSide);
    data.putAndInsertUint16(DCM_Columns, kSide);
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data.putAndInsertUint16(DCM_BitsAllocated, 8);
    data.putAndInsertUint16(DCM_BitsStored, 8);
    data.putAndInsertUint16(DCM_HighBit, 7);
    // Encapsulated pixel data: a sequence whose first item is the basic offset table, left empty,
    // then one fragment holding the header and segment.
    auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
    sequence->insert(new DcmPixelItem(DCM_PixelItemTag)); // an empty offset table
    auto* item = new DcmPixelItem(DCM_PixelItemTag);
    item->putUint8Array(reinterpret_cast<const Uint8*>(fragment.constData()), Uint32(fragment.size()));
    sequence->insert(item);
    auto* pixels = new DcmPixelData(DCM_PixelData);
    // Sets the sequence as the pixel data's RLE representation, matching the EXS_RLELossless the
    // file is saved in.
    pixels->putOriginalRepresentation(EXS_RLELossless, nullptr, sequence);
    data.insert(pixels);
    return file.saveFile(QFile::encodeName(path).constData(), EXS_RLELossless).good();
}

// A valid RLE8 BMP of a black 16384 x 16384 picture: 2 MB whose decoding takes 256 MB of
// palette indexes before the picture itself.
QByteArray largeBlackRleBmp()
{
    constexpr int kSide = 16384;
    QByteArray data;
    // Each row is 64 runs of 255 plus one run of 64 (64 × 255 + 64 = 16384), all of palette index
    // 0, then a two-byte end of line: 132 bytes a row, about 2 MB for every row.
    for (int row = 0; row < kSide; ++row) {
        for (int left = kSide; left > 0; left -= 255)
            data.append(char(std::min(left, 255))).append('\0');
        data.append('\0').append('\0'); // end of line
    }
    data.append('\0').append('\1'); // end of bitmap
    // Appends value as size little-endian bytes.
    const auto le = [](QByteArray& out, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            out.append(char(value >> (8 * i)));
    };
    // 14-byte file header, 40-byte info header and two palette entries of 4 bytes: 62 bytes before
    // the pixel data.
    constexpr quint32 kHeaders = 14 + 40 + 2 * 4;
    QByteArray file("BM");
    // File size, reserved word, then the offset of the pixel data.
    le(file, kHeaders + quint32(data.size()), 4);
    le(file, 0, 4);
    le(file, kHeaders, 4);
    // Info header size, width, height, planes and bits per pixel follow.
    le(file, 40, 4);
    le(file, kSide, 4);
    le(file, kSide, 4);
    le(file, 1, 2);
    le(file, 8, 2);
    le(file, 1, 4); // RLE8
    le(file, quint32(data.size()), 4);
    le(file, 2835, 4);
    le(file, 2835, 4);
    // Two palette colours, both important, then the palette itself: black at index 0, white at 1.
    le(file, 2, 4);
    le(file, 0, 4);
    le(file, 0x000000, 4);
    le(file, 0xFFFFFF, 4);
    return file + data;
}

// The grey file with a header claiming 3000 rows over its 30 rows of pixel data.
bool writeRowsOverstated(const QString& from, const QString& to)
{
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(from).constData()).bad())
        return false;
    // With 40 columns of 2-byte samples the header now asks for 3000 × 80 = 240000 bytes against
    // the 2400 present.
    file.getDataset()->putAndInsertUint16(DCM_Rows, 3000);
    return file.saveFile(QFile::encodeName(to).constData(), EXS_LittleEndianExplicit).good();
}

} // namespace

// Owns one temporary folder for the whole test case; grey_ and colour_ hold the two base samples
// initTestCase writes first.
class DicomImportTest : public QObject {
    Q_OBJECT
private:
    test::TempFolder folder_;
    QString grey_;
    QString colour_;

    // Path of a sample in the folder, whether or not it has been written yet.
    QString sample(const char* name) const { return folder_.file(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Writes every sample once; derived files need grey_ and colour_ written first. Data functions
    // run after it, which lets refusesFramesTheHeaderOverstates_data use grey_ and sample.
    void initTestCase()
    {
        grey_ = sample("grey16.dcm");
        colour_ = sample("colour.dcm");
        QVERIFY(writeGrey16(grey_));
        QVERIFY(writeColour(colour_, 8));
        // Produces the file the "jpeg lossless" row opens.
        QVERIFY(convert(QStringLiteral("dcmcjpeg"), {QStringLiteral("+e1")}, grey_, sample("grey-lossless.dcm")));
        QVERIFY(convert(QStringLiteral("dcmcrle"), {}, colour_, sample("colour-rle.dcm")));
        QVERIFY(convert(QStringLiteral("dcmcrle"), {}, grey_, sample("grey-rle.dcm")));
        QVERIFY(writeColour(sample("colour16.dcm"), 16));
        QVERIFY(writeWithoutPixels(sample("no-pixels.dcm")));

        // Our own export of a JPEG picture, and the same object claiming JPEG 2000.
        const QByteArray jpeg = readAll(QStringLiteral(PICTURE_FIXTURES "/colour-24bit.jpg"));
        DicomPictureFields fields;
        fields.patientId = QStringLiteral("3003");
        fields.patientName = QStringLiteral("박영수");
        fields.studyDate = QStringLiteral("20260101");
        fields.studyUid = QStringLiteral("1.2.3.4");
        fields.seriesUid = QStringLiteral("1.2.3.4.1");
        fields.sopUid = QStringLiteral("1.2.3.4.1.1");
        DicomObject object;
        QString error;
        QVERIFY2(DicomObject::fromJpeg(jpeg, fields, object, error), qPrintable(error));
        QVERIFY(object.file()
                    .saveFile(QFile::encodeName(sample("jpeg-baseline.dcm")).constData(), EXS_JPEGProcess1)
                    .good());
        // Edits raw bytes: the baseline transfer syntax UID in the saved file is replaced, so the
        // object claims a compression its data does not use; at > 0 also rules out the -1 of a UID
        // not found.
        QByteArray claimed = readAll(sample("jpeg-baseline.dcm"));
        const qsizetype at = claimed.indexOf(kJpegBaselineTransferSyntax);
        QVERIFY(at > 0);
        claimed.replace(at, qsizetype(qstrlen(kJpegBaselineTransferSyntax)), "1.2.840.10008.1.2.4.90");
        writeAll(sample("jpeg2000-claimed.dcm"), claimed);
        QVERIFY(writeRowsOverstated(grey_, sample("rows-overstated.dcm")));
        const QByteArray whole = readAll(grey_);
        // Cutting the last 700 bytes leaves the header whole and ends the file inside the 2400
        // bytes of pixel data, the last element written.
        writeAll(sample("truncated.dcm"), whole.left(whole.size() - 700));
    }

    void opensGreyThroughItsWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("uncompressed") << "grey16.dcm";
        QTest::newRow("jpeg lossless") << "grey-lossless.dcm";
        QTest::newRow("rle") << "grey-rle.dcm";
    }
    void opensGreyThroughItsWindow()
    {
        QFETCH(QString, file);
        Picture picture;
        QString problem;
        // 0 means the load succeeded.
        QCOMPARE(loadPictureFileWithReason(folder_.file(file), picture, problem), 0);
        // Grey DICOM comes out as 8-bit greyscale after windowing, whatever its 12 stored bits.
        QCOMPARE(picture.image().format(), QImage::Format_Grayscale8);
        QCOMPARE(picture.width(), kWidth);
        QCOMPARE(picture.height(), kHeight);
        // Below the window black, above it white, its centre mid-grey.
        QCOMPARE(qGray(picture.image().pixel(0, 0)), 0);               // 0
        QCOMPARE(qGray(picture.image().pixel(39, 29)), 255);           // 1589
        // The centre maps to about half of 255; the margin of 2 allows for rounding.
        QVERIFY(qAbs(qGray(picture.image().pixel(20, 0)) - 128) <= 2); // 800
    }

    void opensColour_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("uncompressed") << "colour.dcm";
        QTest::newRow("rle") << "colour-rle.dcm";
    }
    // RLE must decode to exactly the uncompressed values, e.g. qRgb(78, 56, 60) at (13, 7).
    void opensColour()
    {
        QFETCH(QString, file);
        Picture picture;
        QCOMPARE(loadPictureFile(folder_.file(file), picture), 0);
        // Uncompressed and RLE colour must both come out as 24 bits per pixel.
        QCOMPARE(picture.bitsPerPixel(), 24);
        for (const QPoint p : {QPoint(0, 0), QPoint(13, 7), QPoint(39, 29)})
            QCOMPARE(picture.image().pixel(p), colourValue(p.x(), p.y()));
    }

    // The DICOM wraps the fixture JPEG, so both must decode to the same size, each channel
    // differing by at most 3.
    void opensJpegBaselineLikeTheJpegItCarries()
    {
        Picture fromDicom;
        Picture fromJpeg;
        QCOMPARE(loadPictureFile(sample("jpeg-baseline.dcm"), fromDicom), 0);
        QCOMPARE(loadPictureFile(QStringLiteral(PICTURE_FIXTURES "/colour-24bit.jpg"), fromJpeg), 0);
        QCOMPARE(fromDicom.image().size(), fromJpeg.image().size());
        const QImage a = fromDicom.image().convertToFormat(QImage::Format_RGB888);
        const QImage b = fromJpeg.image().convertToFormat(QImage::Format_RGB888);
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                worst =
                    std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
            }
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst))); // decoders may round differently
    }

    void readsThePatient()
    {
        QImage image;
        DicomPatient patient;
        QString error;
        // Uses the default memory limit, far above this 40 × 30 sample.
        QVERIFY2(readDicomPicture(grey_, kDefaultPictureMemoryLimit, image, patient, error) == DicomReadResult::Read,
                 qPrintable(error));
        QCOMPARE(patient.id, QStringLiteral("2002"));
        // The "^" between name components comes back as a space.
        QCOMPARE(patient.name, QStringLiteral("김 철수"));
    }

    // Each row pairs a broken sample with a fragment its reason must contain.
    void refusesBadFilesNamingThem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("truncated") << "truncated.dcm"
                                   << "읽을 수 없습니다";
        QTest::newRow("no pixel data") << "no-pixels.dcm"
                                       << "그림 자료가 없는";
        QTest::newRow("jpeg 2000") << "jpeg2000-claimed.dcm"
                                   << "압축 방식";
        QTest::newRow("16-bit colour") << "colour16.dcm"
                                       << "16비트";
    }
    void refusesBadFilesNamingThem()
    {
        QFETCH(QString, file);
        QFETCH(QString, why);
        Picture picture;
        QString problem;
        // All four refusals report InvalidFileFormat; only the reason tells them apart.
        QCOMPARE(loadPictureFileWithReason(folder_.file(file), picture, problem), PictureError::InvalidFileFormat);
        QVERIFY(!picture.holdsPicture());
        // file holds the bare name, so the reason must begin with that name and a colon.
        QVERIFY2(problem.startsWith(file + u':'), qPrintable(problem));
        QVERIFY2(problem.contains(why), qPrintable(problem));
    }

    // Headers that claim far more picture than the file holds: refused before decoding,
    // never shown padded out, never costing the memory they claim.
    void refusesFramesTheHeaderOverstates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("limitMB");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("why");
        // Fixture files outside the temporary folder, whose DICOM sizes claim far more than their
        // data holds.
        const QString rle = QStringLiteral(DICOM_FIXTURES "/rle-header-claims-32768-square.dcm");
        const QString jpeg = QStringLiteral(DICOM_FIXTURES "/jpeg-columns-claim-32767.dcm");
        // 32768 × 32768 is 1,073,741,824 pixels: over 512 MB, so the limit refuses it; under 4096
        // MB, so the next row is refused for the mismatch instead.
        QTest::newRow("1 KB of RLE claiming 32768 x 32768") << rle << qint64(512) << 20001 << "메모리 한도(512 MB)";
        QTest::newRow("the same within a larger limit") << rle << qint64(4096) << 20009 << "맞지 않습니다";
        QTest::newRow("JPEG frame 256 wide, Columns 32767") << jpeg << qint64(512) << 20009 << "맞지 않습니다";
        QTest::newRow("uncompressed, Rows 3000 over 30 rows of data")
            << sample("rows-overstated.dcm") << qint64(512) << 20009 << "맞지 않습니다";
        // 40 × 30 samples of 2 bytes are 2400 bytes, more than the 2048-byte limit this row sets.
        QTest::newRow("16-bit grey of 40 x 30 within a 2 KB limit")
            << grey_ << qint64(0) << 20001 << "메모리 한도";
    }
    void refusesFramesTheHeaderOverstates()
    {
        QFETCH(QString, path);
        QFETCH(qint64, limitMB);
        QFETCH(int, number);
        QFETCH(QString, why);
        // A limit of 0 MB stands for exactly 2048 bytes; any other is converted from MB, e.g. 512
        // << 20 = 536870912 bytes.
        const qint64 limit = limitMB > 0 ? limitMB << 20 : 2048;
        Picture picture;
        QString problem;
        // The view asks for 64 × 64.
        QCOMPARE(loadPictureForViewWithReason(path, picture, QSize(64, 64), problem, limit), number);
        QVERIFY(!picture.holdsPicture());
        QVERIFY2(problem.contains(why), qPrintable(problem));

        // "DICOM 열기" reads through the same checks.
        QImage image;
        DicomPatient patient;
        QString error;
        // Any result other than Read passes, provided no image is left behind.
        QVERIFY(readDicomPicture(path, limit, image, patient, error) != DicomReadResult::Read);
        QVERIFY(image.isNull());
        QVERIFY2(error.contains(why), qPrintable(error));
    }

    // Memory that runs out while a worker decodes (a BMP's index plane, a DICOM frame) is that
    // picture's error: the batch goes on, the program does not end.
    void runningOutOfMemoryInAWorkerFailsThatPictureAlone()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer aborts on allocation failure instead of reporting it");
#endif
        const QString large = sample("large-black-rle.dcm");
        QVERIFY(writeLargeBlackRle(large));
        const QString largeBmp = sample("large-black-rle.bmp");
        writeAll(largeBmp, largeBlackRleBmp());
        // Saves the address-space limit so it can be restored right after the batch, before any
        // check that could end the test early.
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_AS, &saved) == 0);
        // Room for what the process holds and a little more, not for the 256 MB frame.
        QFile status(QStringLiteral("/proc/self/statm"));
        QVERIFY(status.open(QIODevice::ReadOnly));
        // The first field of statm is the process's total size in pages.
        const qint64 pages = status.readAll().split(' ').value(0).toLongLong();
        rlimit tight = saved;
        // Current size plus 160 MB: room to keep running, but not for the 256 MB index plane or
        // frame.
        tight.rlim_cur = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + (qint64(160) << 20));
        QVERIFY(::setrlimit(RLIMIT_AS, &tight) == 0);
        // The batch limit of 4 GB is high enough that only the address-space limit can stop these
        // decodes; every picture is asked for at 64 × 64.
        const QList<LoadedPicture> loaded = PictureBatchLoad::loadAll(
            {largeBmp, large, colour_}, qint64(4) << 30, [](int, QSize) { return QSize(64, 64); });
        ::setrlimit(RLIMIT_AS, &saved);
        QCOMPARE(loaded.size(), 3);
        // The BMP must report NotEnoughMemory; the large DICOM only has to fail somehow, and the
        // small colour sample after both must still load.
        QCOMPARE(loaded[0].error, PictureError::NotEnoughMemory);
        QVERIFY(loaded[1].error != 0);
        for (int i = 0; i < 2; ++i)
            QVERIFY(!loaded[i].picture.holdsPicture());
        QCOMPARE(loaded[2].error, 0);
        QVERIFY(loaded[2].picture.holdsPicture());
    }

    // Each row gives one RLE segment and the byte count it decodes to.
    void countsRleSegmentsWithoutDecoding_data()
    {
        QTest::addColumn<QByteArray>("segment");
        QTest::addColumn<qint64>("decoded");
        // Control bytes read as signed: 0 to 127 copy n + 1 literal bytes, -1 to -127 repeat the
        // next byte 1 - n times, -128 does nothing; e.g. 0x81 is -127, so "z" repeats 128 times.
        QTest::newRow("literal") << QByteArray("\x02" "abc", 4) << qint64(3);
        QTest::newRow("replicate") << QByteArray("\x81" "z", 2) << qint64(128);
        // The no-op is skipped, then 0x00 copies the single byte "a".
        QTest::newRow("no-op") << QByteArray("\x80" "\x00" "a", 3) << qint64(1);
        // 0x05 asks for 6 literal bytes but only 2 follow, and only those 2 count.
        QTest::newRow("literal cut short") << QByteArray("\x05" "ab", 3) << qint64(2);
        // 0xFE is -2, so "q" three times; the trailing 0x00 has no byte after it and adds nothing.
        QTest::newRow("even padding") << QByteArray("\xFE" "q" "\x00", 3) << qint64(3);
    }
    void countsRleSegmentsWithoutDecoding()
    {
        QFETCH(QByteArray, segment);
        QFETCH(qint64, decoded);
        QCOMPARE(rleDecodedLength(reinterpret_cast<const quint8*>(segment.constData()), segment.size()), decoded);
    }

    // Damaged copies of every kind: each either opens whole or is refused with a reason.
    void survivesDamagedFiles()
    {
        // A fixed seed damages the same bytes on every run, so a failure can be repeated.
        QRandomGenerator random(17);
        const QStringList seeds{QStringLiteral("grey16.dcm"), QStringLiteral("grey-lossless.dcm"),
                                QStringLiteral("colour-rle.dcm"), QStringLiteral("jpeg-baseline.dcm")};
        const QString damaged = sample("damaged.dcm");
        int opened = 0;
        for (const QString& seed : seeds) {
            const QByteArray original = readAll(folder_.file(seed));
            for (int round = 0; round < 150; ++round) {
                QByteArray bytes = original;
                // One to eight random bytes are overwritten each round.
                const int flips = 1 + random.bounded(8);
                for (int f = 0; f < flips; ++f)
                    bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
                // Every fifth round also truncates, keeping at least the 128-byte preamble and
                // "DICM" (132 bytes) and dropping at least one byte.
                if (round % 5 == 0)
                    bytes.truncate(132 + random.bounded(int(bytes.size()) - 132));
                writeAll(damaged, bytes);
                Picture picture;
                QString problem;
                // Any result passes except a crash, a picture held alongside an error, or an error
                // with no text.
                const int result = loadPictureFileWithReason(damaged, picture, problem);
                if (result == 0) {
                    QVERIFY(picture.holdsPicture());
                    ++opened;
                } else {
                    QVERIFY(!picture.holdsPicture());
                    // DecodeError turns the number into text; an empty text would mean a number
                    // with no reason.
                    QVERIFY2(!DecodeError(result).isEmpty(), qPrintable(QString::number(result)));
                }
            }
        }
        QVERIFY(opened > 0); // most single flips hit pixels, which still decode
    }
};

QTEST_GUILESS_MAIN(DicomImportTest)
#include "DicomImportTest.moc"
