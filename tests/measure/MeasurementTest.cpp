#include "measure/Measurement.h"
#include "measure/Calibration.h"
#include "platform/dicom/DicomObject.h"
#include "platform/dicom/DicomPictureReader.h"
#include "platform/picture/JpegCodec.h"
#include "support/TempFolder.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>

using namespace ortivue;
using Kind = Measurement::Kind;
using Source = PixelSpacing::Source;

namespace {

bool withinTolerance(double measured, double truth)
{
    return std::abs(measured - truth) <= std::max(0.1, 0.005 * truth);
}

// A dark sensor picture with bright bars 5 pixels thick; each bar covers the pixels from
// `from` to `to`, so its ends' centres lie exactly that far apart.
QImage barsPicture(QSize size, const QList<QLine>& bars)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(20, 20, 20));
    QPainter painter(&image);
    for (const QLine& bar : bars) {
        const QRect covered = QRect(bar.p1(), bar.p2()).normalized();
        painter.fillRect(covered.adjusted(covered.width() == 1 ? -2 : 0, covered.height() == 1 ? -2 : 0,
                                          covered.width() == 1 ? 2 : 0, covered.height() == 1 ? 2 : 0),
                         Qt::white);
    }
    return image;
}

// The ends of the bright bar crossing row `row` (horizontal) or column (vertical), as a user
// would mark them: the outermost bright pixels' centres.
QLineF markedBar(const QImage& image, int at, bool horizontal)
{
    const int extent = horizontal ? image.width() : image.height();
    int first = -1;
    int last = -1;
    for (int i = 0; i < extent; ++i) {
        const QColor c = horizontal ? image.pixelColor(i, at) : image.pixelColor(at, i);
        if (qGray(c.rgb()) > 128) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return horizontal ? QLineF(first, at, last, at) : QLineF(at, first, at, last);
}

QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A DICOM file of `image` stating its pixels' size under `tag`.
bool writeDicom(const QString& path, const QImage& image, const DcmTagKey& tag, double rowMm, double columnMm)
{
    DicomPictureFields fields;
    fields.patientId = QStringLiteral("1");
    fields.studyDate = QStringLiteral("20250101");
    fields.studyUid = QStringLiteral("1.2.3");
    fields.seriesUid = QStringLiteral("1.2.3.1");
    fields.sopUid = QStringLiteral("1.2.3.1.1");
    fields.contentTime = QDateTime::currentDateTime();
    DicomObject object;
    QString error;
    if (!DicomObject::fromJpeg(jpegOf(image), fields, object, error))
        return false;
    const QByteArray value = QByteArray::number(rowMm, 'g', 12) + '\\' + QByteArray::number(columnMm, 'g', 12);
    object.file().getDataset()->putAndInsertString(tag, value.constData());
    return object.file().saveFile(QFile::encodeName(path).constData(), EXS_JPEGProcess1).good();
}

} // namespace

class MeasurementTest : public QObject {
    Q_OBJECT
private slots:
    void spacingsAreJudged_data();
    void spacingsAreJudged();
    void knownLengthRefusals_data();
    void knownLengthRefusals();
    void dicomFixturesMeasureWithinTolerance_data();
    void dicomFixturesMeasureWithinTolerance();
    void markedReferenceCalibratesWithinTolerance_data();
    void markedReferenceCalibratesWithinTolerance();
    void anglesWithinHalfADegree_data();
    void anglesWithinHalfADegree();
    void uncalibratedPicturesMeasureInPixelsAndSaySo();
    void pointsAreStoredAsText();
};

void MeasurementTest::spacingsAreJudged_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<bool>("accepted");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double mm;
        bool accepted;
    } rows[] = {{"zero", 0, false},
                {"negative", -0.1, false},
                {"just under the least", 0.00099, false},
                {"the least", 0.001, true},
                {"intra-oral sensor", 0.0185, true},
                {"photograph", 0.08, true},
                {"the most", 10.0, true},
                {"just over the most", 10.001, false},
                {"absurd", 250.0, false},
                {"not a number", nan, false},
                {"infinite", inf, false}};
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.mm << row.accepted;
}

void MeasurementTest::spacingsAreJudged()
{
    QFETCH(double, mm);
    QFETCH(bool, accepted);
    QString problem;
    // Either direction alone is enough to refuse.
    const PixelSpacing rows = Calibration::fromSpacing(mm, 0.1, Source::PixelSpacing, problem);
    QCOMPARE(rows.calibrated(), accepted);
    QCOMPARE(problem.isEmpty(), accepted);
    const PixelSpacing columns = Calibration::fromSpacing(0.1, mm, Source::Device, problem);
    QCOMPARE(columns.calibrated(), accepted);
    if (!accepted)
        QVERIFY(problem.contains(QStringLiteral("화소 간격")));
}

void MeasurementTest::knownLengthRefusals_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("lengthMm");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("10 mm over 100 px") << QPointF(0, 0) << QPointF(60, 80) << 10.0 << true;
    QTest::newRow("no line") << QPointF(5, 5) << QPointF(5, 5) << 10.0 << false;
    QTest::newRow("one pixel") << QPointF(5, 5) << QPointF(6, 5) << 10.0 << false;
    QTest::newRow("zero length") << QPointF(0, 0) << QPointF(100, 0) << 0.0 << false;
    QTest::newRow("negative length") << QPointF(0, 0) << QPointF(100, 0) << -10.0 << false;
    QTest::newRow("a metre over 50 px") << QPointF(0, 0) << QPointF(50, 0) << 1000.0 << false;
    QTest::newRow("a micrometre over 100 px") << QPointF(0, 0) << QPointF(100, 0) << 0.001 << false;
}

void MeasurementTest::knownLengthRefusals()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(double, lengthMm);
    QFETCH(bool, accepted);
    QString problem;
    const PixelSpacing spacing = Calibration::fromKnownLength(from, to, lengthMm, problem);
    QCOMPARE(spacing.calibrated(), accepted);
    QCOMPARE(problem.isEmpty(), accepted);
    if (accepted) {
        QCOMPARE(spacing.source, Source::KnownLength);
        QVERIFY(std::abs(spacing.rowMm - 0.1) < 1e-12 && std::abs(spacing.columnMm - 0.1) < 1e-12);
    }
}

void MeasurementTest::dicomFixturesMeasureWithinTolerance_data()
{
    QTest::addColumn<bool>("imager");
    QTest::addColumn<double>("rowMm");
    QTest::addColumn<double>("columnMm");
    QTest::addColumn<int>("barPixels");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("sensor, Pixel Spacing, across") << false << 0.0185 << 0.0185 << 700 << true;
    QTest::newRow("sensor, Imager Pixel Spacing, down") << true << 0.02 << 0.02 << 500 << false;
    QTest::newRow("not square, across") << false << 0.05 << 0.1 << 400 << true;
    QTest::newRow("not square, down") << false << 0.05 << 0.1 << 400 << false;
    QTest::newRow("short bar") << false << 0.1 << 0.1 << 20 << true;
}

void MeasurementTest::dicomFixturesMeasureWithinTolerance()
{
    QFETCH(bool, imager);
    QFETCH(double, rowMm);
    QFETCH(double, columnMm);
    QFETCH(int, barPixels);
    QFETCH(bool, horizontal);
    test::TempFolder folder;
    const QLine bar = horizontal ? QLine(40, 300, 40 + barPixels, 300) : QLine(300, 40, 300, 40 + barPixels);
    const QString path = folder.file(QStringLiteral("fixture.dcm"));
    QVERIFY(writeDicom(path, barsPicture(QSize(800, 600), {bar}), imager ? DCM_ImagerPixelSpacing : DCM_PixelSpacing,
                       rowMm, columnMm));

    QString problem;
    const PixelSpacing spacing = Calibration::fromDicomFile(path, problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(spacing.source, imager ? Source::ImagerPixelSpacing : Source::PixelSpacing);
    QImage decoded;
    DicomPatient patient;
    QCOMPARE(readDicomPicture(path, 1 << 28, decoded, patient, problem), DicomReadResult::Read);
    const QLineF marked = markedBar(decoded, 300, horizontal);
    const Measurement line{Kind::Line, {marked.p1(), marked.p2()}};
    const double truth = barPixels * (horizontal ? columnMm : rowMm);
    const double measured = line.length(spacing);
    QVERIFY2(withinTolerance(measured, truth), qPrintable(QStringLiteral("%1 mm for %2 mm").arg(measured).arg(truth)));
}

void MeasurementTest::markedReferenceCalibratesWithinTolerance_data()
{
    QTest::addColumn<double>("mmPerPixel");
    QTest::addColumn<double>("referenceMm");
    QTest::addColumn<double>("objectMm");
    QTest::newRow("10 mm ruler, 25 mm tooth") << 0.08 << 10.0 << 25.0;
    QTest::newRow("11.5 mm implant, 8 mm root") << 0.0185 << 11.5 << 8.0;
    QTest::newRow("coarse photograph") << 0.25 << 20.0 << 60.0;
}

void MeasurementTest::markedReferenceCalibratesWithinTolerance()
{
    QFETCH(double, mmPerPixel);
    QFETCH(double, referenceMm);
    QFETCH(double, objectMm);
    // The reference lies across, the object runs down: both found in the filed JPEG's pixels.
    const int referencePixels = int(std::lround(referenceMm / mmPerPixel));
    const int objectPixels = int(std::lround(objectMm / mmPerPixel));
    const QSize size(referencePixels + 120, objectPixels + 80);
    const int objectColumn = referencePixels + 80; // clear of the reference's end
    const QImage drawn = barsPicture(
        size, {QLine(40, 20, 40 + referencePixels, 20), QLine(objectColumn, 40, objectColumn, 40 + objectPixels)});
    QImage filed;
    QVERIFY(filed.loadFromData(jpegOf(drawn), "JPEG"));

    const QLineF reference = markedBar(filed, 20, true);
    QString problem;
    const PixelSpacing spacing = Calibration::fromKnownLength(reference.p1(), reference.p2(), referenceMm, problem);
    QVERIFY2(spacing.calibrated(), qPrintable(problem));
    const QLineF object = markedBar(filed, objectColumn, false);
    const Measurement line{Kind::Line, {object.p1(), object.p2()}};
    const double truth = objectPixels * referenceMm / referencePixels;
    QVERIFY2(withinTolerance(line.length(spacing), truth),
             qPrintable(QStringLiteral("%1 mm for %2 mm").arg(line.length(spacing)).arg(truth)));
    QVERIFY(line.caption(spacing).endsWith(QStringLiteral(" mm")));
}

void MeasurementTest::anglesWithinHalfADegree_data()
{
    QTest::addColumn<double>("rowMm");
    QTest::addColumn<double>("columnMm");
    QTest::addColumn<double>("degrees");
    for (const double degrees : {0.5, 30.0, 45.0, 90.0, 123.4, 179.5}) {
        QTest::addRow("square pixels, %g°", degrees) << 0.1 << 0.1 << degrees;
        QTest::addRow("pixels twice as tall, %g°", degrees) << 0.2 << 0.1 << degrees;
    }
}

void MeasurementTest::anglesWithinHalfADegree()
{
    QFETCH(double, rowMm);
    QFETCH(double, columnMm);
    QFETCH(double, degrees);
    QString problem;
    const PixelSpacing spacing = Calibration::fromSpacing(rowMm, columnMm, Source::PixelSpacing, problem);
    // Arms of 20 mm drawn in millimetres, clicked at the nearest pixel centre.
    const QPointF vertex(400, 400);
    const double radians = degrees * M_PI / 180.0;
    const auto pixelOf = [&](double xMm, double yMm) {
        return QPointF(std::round(vertex.x() + xMm / columnMm), std::round(vertex.y() - yMm / rowMm));
    };
    const Measurement angle{Kind::Angle,
                            {pixelOf(20, 0), vertex, pixelOf(20 * std::cos(radians), 20 * std::sin(radians))}};
    QVERIFY(angle.complete());
    QVERIFY2(std::abs(angle.angleDegrees(spacing) - degrees) <= 0.5,
             qPrintable(QStringLiteral("%1° for %2°").arg(angle.angleDegrees(spacing)).arg(degrees)));
}

void MeasurementTest::uncalibratedPicturesMeasureInPixelsAndSaySo()
{
    const Measurement polyline{Kind::Polyline, {{0, 0}, {30, 40}, {30, 140}, {90, 220}}};
    const PixelSpacing none;
    QCOMPARE(polyline.length(none), 250.0);
    QCOMPARE(polyline.caption(none), QStringLiteral("250.0 px (보정 안 됨)"));
    QString problem;
    const PixelSpacing spacing = Calibration::fromSpacing(0.1, 0.1, Source::Device, problem);
    QCOMPARE(polyline.caption(spacing), QStringLiteral("25.00 mm"));
    const Measurement twoPointAngle{Kind::Angle, {{0, 0}, {1, 1}}};
    const Measurement onePointLine{Kind::Line, {{0, 0}}};
    QVERIFY(!twoPointAngle.complete());
    QVERIFY(!onePointLine.complete());
}

void MeasurementTest::pointsAreStoredAsText()
{
    const Measurement angle{Kind::Angle, {{12.5, 3}, {0, 0}, {-7.25, 1e3}}};
    QList<QPointF> read;
    QVERIFY(Measurement::parsePoints(angle.pointsText(), read));
    QCOMPARE(read, angle.points);
    for (const char* bad : {"1,2;3", "a,b", "1,2,3", "1,nan"})
        QVERIFY2(!Measurement::parsePoints(QString::fromLatin1(bad), read), bad);
    Kind kind;
    QVERIFY(Measurement::kindOfWord(QStringLiteral("polyline"), kind) && kind == Kind::Polyline);
    QVERIFY(!Measurement::kindOfWord(QStringLiteral("circle"), kind));
}

QTEST_GUILESS_MAIN(MeasurementTest)
#include "MeasurementTest.moc"
