/*
 * Checks that a filed picture's measurements and pixel spacing are kept in the register beside it.
 * The picture is filed into slot 1, then MeasureRecords::replaceNow writes the measures under the
 * picture's key, and `stored` reads them back through a read-only register connection. `same`
 * compares what was read with what was written, and `auditLines` counts picture_audit rows by
 * action. Together these show three things: an identical write or an invalid write changes nothing
 * and adds no audit line, refiling the picture leaves the measures alone, and clearing them counts
 * as a change of both the measurements and the calibration.
 */
#include "measure/MeasureRecords.h"
#include "capture/PictureFiler.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "sharedslots/VisitEditLoad.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlots.h"

#include <QDir>
#include <QTest>

using namespace ortivue;
using Kind = Measurement::Kind;

namespace {

const QString kChartNo = QStringLiteral("808");
const QString kYmd = QStringLiteral("20250505");
// The register key of slot 1's picture: date, chart number and slot joined by '^', giving
// "20250505^808^1".
const QString kKey = kYmd + u'^' + kChartNo + QStringLiteral("^1");

// Each step compares this count with the one before it to tell whether a write actually happened;
// a write that changed nothing adds no row.
int auditLines(test::ClinicFixture& clinic, const QString& action)
{
    return clinic.registerTable()
        .value(QStringLiteral("select count(*) from picture_audit where action = ?"), {action})
        .toInt();
}

// Returns false if either the connection or the read fails; `measures` holds whatever the read
// filled in.
bool stored(test::ClinicFixture& clinic, PictureMeasures& measures)
{
    DbError error;
    auto connection =
        clinic.workstation().db().open(clinic.registerLocation(), DbAccess::ReadOnly, DbTables::Register, error);
    return connection && MeasureRecords::read(*connection, kKey, measures, error);
}

// Exact comparison, including the doubles and the point lists in order, so a stored value must
// come back unchanged.
bool same(const PictureMeasures& a, const PictureMeasures& b)
{
    if (a.measurements.size() != b.measurements.size() || a.spacing.source != b.spacing.source ||
        a.spacing.rowMm != b.spacing.rowMm || a.spacing.columnMm != b.spacing.columnMm)
        return false;
    for (qsizetype i = 0; i < a.measurements.size(); ++i)
        if (a.measurements[i].kind != b.measurements[i].kind || a.measurements[i].points != b.measurements[i].points)
            return false;
    return true;
}

} // namespace

class MeasureRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void measuresStayBesideThePictureThroughRefiling_data() { test::addBackendRows(); }
    void measuresStayBesideThePictureThroughRefiling();
};

void MeasureRecordsTest::measuresStayBesideThePictureThroughRefiling()
{
    ORTIVUE_FRESH_CLINIC(clinic);
    Workstation& ws = clinic.workstation();
    test::MemorySlots captureSlots(ws.capture);
    const QString source = QDir(clinic.dataDir()).filePath(QStringLiteral("source.jpg"));
    QVERIFY(test::writeDetailedJpeg(source, QSize(320, 240)));
    captureSlots.loadSlotPictures({{1, source}});
    // Marks slot 1 as holding a new picture, so filing takes it.
    ws.capture.newPictureIn(1);
    const auto file = [&] {
        PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
        return filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled();
    };
    // Filing must succeed first so that a picture exists under kKey for the measures to belong to.
    QVERIFY(file());

    PictureMeasures measures;
    // Each kind has its smallest point count: a line two, a polyline and an angle three. The
    // fractional 110.5 checks that coordinates survive storage exactly, since `same` allows no
    // tolerance.
    measures.measurements = {{Kind::Line, {{10, 20}, {110.5, 20}}},
                             {Kind::Polyline, {{0, 0}, {3, 4}, {3, 10}}},
                             {Kind::Angle, {{50, 0}, {0, 0}, {0, 50}}}};
    // Setting a spacing source makes this write a calibration as well, so it adds one Calibrate
    // line beside the MeasureChange line.
    measures.spacing = {0.0185, 0.0185, PixelSpacing::Source::ImagerPixelSpacing};
    const HistoryIdentity who{QStringLiteral("host"), QStringLiteral("user")};
    DbError error;
    QVERIFY2(MeasureRecords::replaceNow(ws.db(), clinic.registerLocation(), who, kChartNo, kKey, measures, error),
             qPrintable(error.text));
    PictureMeasures read;
    QVERIFY(stored(clinic, read));
    QVERIFY(same(read, measures));
    QCOMPARE(auditLines(clinic, AuditAction::MeasureChange), 1);
    QCOMPARE(auditLines(clinic, AuditAction::Calibrate), 1);

    // The same again writes nothing; refused changes write nothing either.
    QVERIFY(MeasureRecords::replaceNow(ws.db(), clinic.registerLocation(), who, kChartNo, kKey, measures, error));
    // Each of these must fail: an angle with two points, a line with one point, a zero spacing,
    // and a spacing of 12 mm per pixel.
    const struct {
        const char* name;
        PictureMeasures change;
    } refused[] = {
        {"angle of two points", {{{Kind::Angle, {{0, 0}, {1, 1}}}}, measures.spacing}},
        {"line of one point", {{{Kind::Line, {{0, 0}}}}, measures.spacing}},
        {"zero spacing", {measures.measurements, {0, 0, PixelSpacing::Source::KnownLength}}},
        {"absurd spacing", {measures.measurements, {12, 12, PixelSpacing::Source::Device}}},
    };
    for (const auto& change : refused)
        QVERIFY2(
            !MeasureRecords::replaceNow(ws.db(), clinic.registerLocation(), who, kChartNo, kKey, change.change, error),
            change.name);
    // These counts cover both the identical write and the refusals above: they are still 1, so
    // neither one added an audit line.
    QVERIFY(stored(clinic, read));
    QVERIFY(same(read, measures));
    QCOMPARE(auditLines(clinic, AuditAction::MeasureChange), 1);
    QCOMPARE(auditLines(clinic, AuditAction::Calibrate), 1);

    // Called back, drawn on and filed again in place, then filed again unchanged: the
    // measurements and their calibration are untouched.
    loadVisitForEditing(ws, captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
    Picture edited = captureSlots.slotPicture(1);
    // Changing the pixels means the first refile writes a changed picture; the second refile that
    // follows has nothing changed.
    edited.mutableImage().fill(Qt::darkCyan);
    captureSlots.setSlotPicture(1, edited);
    QVERIFY(file());
    loadVisitForEditing(ws, captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
    QVERIFY(file());
    QCOMPARE(auditLines(clinic, AuditAction::Refile), 2); // both went through as re-files
    QVERIFY(stored(clinic, read));
    QVERIFY(same(read, measures));
    QCOMPARE(auditLines(clinic, AuditAction::MeasureChange), 1);

    // Removing the measurements and the calibration is a change of each.
    QVERIFY(MeasureRecords::replaceNow(ws.db(), clinic.registerLocation(), who, kChartNo, kKey, {}, error));
    QVERIFY(stored(clinic, read));
    QVERIFY(read.measurements.isEmpty() && !read.spacing.calibrated());
    QCOMPARE(auditLines(clinic, AuditAction::MeasureChange), 2);
    QCOMPARE(auditLines(clinic, AuditAction::Calibrate), 2);
}

QTEST_GUILESS_MAIN(MeasureRecordsTest)
#include "MeasureRecordsTest.moc"
