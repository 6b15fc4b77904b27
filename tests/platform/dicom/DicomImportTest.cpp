#include "platform/dicom/DicomObject.h"
#include "platform/dicom/DicomPictureReader.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"
#include "support/TempFolder.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace ortivue;

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// 12-bit grey ramp in 16-bit words: value = 40 * x + y.
Uint16 greyValue(int x, int y)
{
    return Uint16(40 * x + y);
}

QRgb colourValue(int x, int y)
{
    return qRgb(x * 6, y * 8, (x + y) * 3);
}

void putCommon(DcmDataset& data, const char* patientName)
{
    char uid[100];
    data.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    data.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    data.putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    data.putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    data.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    data.putAndInsertString(DCM_PatientName, patientName);
    data.putAndInsertString(DCM_PatientID, "2002");
    data.putAndInsertString(DCM_Modality, "IO");
    data.putAndInsertUint16(DCM_Rows, kHeight);
    data.putAndInsertUint16(DCM_Columns, kWidth);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
}

// A 16-bit grey X-ray with a window that maps 400 .. 1200 onto black .. white.
bool writeGrey16(const QString& path)
{
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    putCommon(data, "김^철수");
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data.putAndInsertUint16(DCM_BitsAllocated, 16);
    data.putAndInsertUint16(DCM_BitsStored, 12);
    data.putAndInsertUint16(DCM_HighBit, 11);
    data.putAndInsertString(DCM_WindowCenter, "800");
    data.putAndInsertString(DCM_WindowWidth, "800");
    std::vector<Uint16> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y * kWidth + x)] = greyValue(x, y);
    data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), Uint32(pixels.size()));
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

bool writeColour(const QString& path, int bits)
{
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    putCommon(data, "Lee^Younghee");
    data.putAndInsertUint16(DCM_SamplesPerPixel, 3);
    data.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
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
        std::vector<Uint16> pixels(size_t(kWidth * kHeight * 3), 1000);
        data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), Uint32(pixels.size()));
    }
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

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
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

} // namespace

class DicomImportTest : public QObject {
    Q_OBJECT
private:
    test::TempFolder folder_;
    QString grey_;
    QString colour_;

    QString sample(const char* name) const { return folder_.file(QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        grey_ = sample("grey16.dcm");
        colour_ = sample("colour.dcm");
        QVERIFY(writeGrey16(grey_));
        QVERIFY(writeColour(colour_, 8));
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
        QByteArray claimed = readAll(sample("jpeg-baseline.dcm"));
        const qsizetype at = claimed.indexOf(kJpegBaselineTransferSyntax);
        QVERIFY(at > 0);
        claimed.replace(at, qsizetype(qstrlen(kJpegBaselineTransferSyntax)), "1.2.840.10008.1.2.4.90");
        writeAll(sample("jpeg2000-claimed.dcm"), claimed);
        const QByteArray whole = readAll(grey_);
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
        QCOMPARE(loadPictureFileWithReason(folder_.file(file), picture, problem), 0);
        QCOMPARE(picture.image().format(), QImage::Format_Grayscale8);
        QCOMPARE(picture.width(), kWidth);
        QCOMPARE(picture.height(), kHeight);
        // Below the window black, above it white, its centre mid-grey.
        QCOMPARE(qGray(picture.image().pixel(0, 0)), 0);               // 0
        QCOMPARE(qGray(picture.image().pixel(39, 29)), 255);           // 1589
        QVERIFY(qAbs(qGray(picture.image().pixel(20, 0)) - 128) <= 2); // 800
    }

    void opensColour_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("uncompressed") << "colour.dcm";
        QTest::newRow("rle") << "colour-rle.dcm";
    }
    void opensColour()
    {
        QFETCH(QString, file);
        Picture picture;
        QCOMPARE(loadPictureFile(folder_.file(file), picture), 0);
        QCOMPARE(picture.bitsPerPixel(), 24);
        for (const QPoint p : {QPoint(0, 0), QPoint(13, 7), QPoint(39, 29)})
            QCOMPARE(picture.image().pixel(p), colourValue(p.x(), p.y()));
    }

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
        QVERIFY2(readDicomPicture(grey_, image, patient, error), qPrintable(error));
        QCOMPARE(patient.id, QStringLiteral("2002"));
        QCOMPARE(patient.name, QStringLiteral("김 철수"));
    }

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
        QCOMPARE(loadPictureFileWithReason(folder_.file(file), picture, problem), PictureError::InvalidFileFormat);
        QVERIFY(!picture.holdsPicture());
        QVERIFY2(problem.startsWith(file + u':'), qPrintable(problem));
        QVERIFY2(problem.contains(why), qPrintable(problem));
    }

    // Damaged copies of every kind: each either opens whole or is refused with a reason.
    void survivesDamagedFiles()
    {
        QRandomGenerator random(17);
        const QStringList seeds{QStringLiteral("grey16.dcm"), QStringLiteral("grey-lossless.dcm"),
                                QStringLiteral("colour-rle.dcm"), QStringLiteral("jpeg-baseline.dcm")};
        const QString damaged = sample("damaged.dcm");
        int opened = 0;
        for (const QString& seed : seeds) {
            const QByteArray original = readAll(folder_.file(seed));
            for (int round = 0; round < 150; ++round) {
                QByteArray bytes = original;
                const int flips = 1 + random.bounded(8);
                for (int f = 0; f < flips; ++f)
                    bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
                if (round % 5 == 0)
                    bytes.truncate(132 + random.bounded(int(bytes.size()) - 132));
                writeAll(damaged, bytes);
                Picture picture;
                QString problem;
                const int result = loadPictureFileWithReason(damaged, picture, problem);
                if (result == 0) {
                    QVERIFY(picture.holdsPicture());
                    ++opened;
                } else {
                    QVERIFY(!picture.holdsPicture());
                    QVERIFY2(!DecodeError(result).isEmpty(), qPrintable(QString::number(result)));
                }
            }
        }
        QVERIFY(opened > 0); // most single flips hit pixels, which still decode
    }
};

QTEST_GUILESS_MAIN(DicomImportTest)
#include "DicomImportTest.moc"
