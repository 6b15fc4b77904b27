/*
 * Reads and writes a picture's measurements and calibration in the register's picture_measure and
 * picture_calibration tables. Both are keyed by the picture key cut to the register key width.
 * readMany and read load rows, skip rows they cannot parse, and pass stored spacing through
 * Calibration::fromSpacing. replace validates the input, compares it with what is stored, and
 * rewrites only the parts that differ, adding an audit line for each. replaceNow wraps replace in
 * its own transaction and rolls back on failure.
 */
#include "measure/MeasureRecords.h"

#include "platform/db/DbBoundMarks.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbError.h"
#include "workstation/RegisterColumns.h"
#include "workstation/TextWidth.h"

#include <QSqlQuery>

namespace ortivue::MeasureRecords {

namespace {

// replace refuses a measurement whose points text is longer than this.
constexpr int kPointsWidth = 2000;

// These are the words stored in the source column. None has no word, and sourceOfWord maps any
// unknown word back to None, which fromSpacing then refuses.
QString sourceWord(PixelSpacing::Source source)
{
    switch (source) {
    case PixelSpacing::Source::None:
        return {};
    case PixelSpacing::Source::PixelSpacing:
        return QStringLiteral("pixel-spacing");
    case PixelSpacing::Source::ImagerPixelSpacing:
        return QStringLiteral("imager-spacing");
    case PixelSpacing::Source::KnownLength:
        return QStringLiteral("known-length");
    case PixelSpacing::Source::Device:
        return QStringLiteral("device");
    }
    return {};
}

PixelSpacing::Source sourceOfWord(const QString& word)
{
    for (auto source : {PixelSpacing::Source::PixelSpacing, PixelSpacing::Source::ImagerPixelSpacing,
                        PixelSpacing::Source::KnownLength, PixelSpacing::Source::Device})
        if (sourceWord(source) == word)
            return source;
    return PixelSpacing::Source::None;
}

// Compares by kind and points text, so measurements whose points format to the same text count as
// equal.
bool sameMeasurements(const QList<Measurement>& a, const QList<Measurement>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].pointsText() != b[i].pointsText())
            return false;
    return true;
}

bool sameSpacing(const PixelSpacing& a, const PixelSpacing& b)
{
    // Two uncalibrated spacings are equal whatever sizes they hold; calibrated ones need the same
    // source and the same sizes.
    return a.source == b.source && (!a.calibrated() || (a.rowMm == b.rowMm && a.columnMm == b.columnMm));
}

QString spacingWords(const PixelSpacing& spacing)
{
    if (!spacing.calibrated())
        return QStringLiteral("-");
    return QStringLiteral("%1 x %2 mm (%3)").arg(spacing.rowMm).arg(spacing.columnMm).arg(sourceWord(spacing.source));
}

} // namespace

bool readMany(DbConnection& connection, const QStringList& keys, QHash<QString, PictureMeasures>& measures,
              DbError& error)
{
    measures.clear();
    // Stored keys are cut to the column's width; each cut key answers for every key given as it.
    QHash<QString, QStringList> givenOf;
    // Each distinct cut is kept once, in the order first met, for the queries.
    QStringList cuts;
    for (const QString& key : keys) {
        const QString cut = Str_Cut(key, kRegisterKeyWidth);
        if (!givenOf.contains(cut))
            cuts << cut;
        givenOf[cut] << key;
        // Every given key gets an entry up front, so a key with nothing stored answers with empty,
        // uncalibrated measures.
        measures.insert(key, {});
    }
    QHash<QString, PictureMeasures> byCut;
    // Bound values in slices, well under every backend's limit of parameters.
    constexpr qsizetype kSlice = 200;
    // Example: 450 distinct cut keys run three slices of 200, 200 and 50, each with its own pair
    // of queries.
    for (qsizetype start = 0; start < cuts.size(); start += kSlice) {
        const QStringList slice = cuts.mid(start, kSlice);
        const QVariantList values(slice.cbegin(), slice.cend());
        QSqlQuery query;
        if (!connection.exec(query,
                             QStringLiteral("select picture_key, kind, points from picture_measure where picture_key "
                                            "in (%1) order by picture_key, seq")
                                 .arg(boundMarks(slice.size())),
                             values, error)) {
            // On failure the partly filled result is cleared, so callers never see half an answer.
            measures.clear();
            return false;
        }
        while (query.next()) {
            Measurement measurement;
            if (!Measurement::kindOfWord(query.value(1).toString().trimmed(), measurement.kind) ||
                !Measurement::parsePoints(query.value(2).toString(), measurement.points))
                continue; // a row another program spoiled is not shown rather than guessed
            byCut[query.value(0).toString()].measurements << measurement;
        }
        QSqlQuery calibration;
        if (!connection.exec(calibration,
                             QStringLiteral("select picture_key, row_mm, column_mm, source from picture_calibration "
                                            "where picture_key in (%1)")
                                 .arg(boundMarks(slice.size())),
                             values, error)) {
            measures.clear();
            return false;
        }
        while (calibration.next()) {
            QString problem;
            // Stored sizes are judged again, so a row with an absurd size or an unknown source
            // reads back as uncalibrated; its problem text is dropped.
            byCut[calibration.value(0).toString()].spacing =
                Calibration::fromSpacing(calibration.value(1).toDouble(), calibration.value(2).toDouble(),
                                         sourceOfWord(calibration.value(3).toString().trimmed()), problem);
        }
    }
    // Each cut's result is copied to every given key that cuts to it, so the caller finds its own
    // keys.
    for (auto found = byCut.cbegin(); found != byCut.cend(); ++found)
        for (const QString& key : givenOf.value(found.key()))
            measures.insert(key, *found);
    return true;
}

bool read(DbConnection& connection, const QString& key, PictureMeasures& measures, DbError& error)
{
    // Starts empty, so a picture with no rows reads as empty and uncalibrated.
    measures = {};
    const QString cut = Str_Cut(key, kRegisterKeyWidth);
    QSqlQuery query;
    if (!connection.exec(query,
                         QStringLiteral("select kind, points from picture_measure where picture_key = ? order by seq"),
                         {cut}, error))
        return false;
    while (query.next()) {
        Measurement measurement;
        if (!Measurement::kindOfWord(query.value(0).toString().trimmed(), measurement.kind) ||
            !Measurement::parsePoints(query.value(1).toString(), measurement.points))
            continue; // a row another program spoiled is not shown rather than guessed
        measures.measurements << measurement;
    }
    QSqlQuery calibration;
    if (!connection.exec(
            calibration,
            QStringLiteral("select row_mm, column_mm, source from picture_calibration where picture_key = ?"), {cut},
            error))
        return false;
    // Only the first calibration row is read.
    if (calibration.next()) {
        QString problem;
        measures.spacing = Calibration::fromSpacing(calibration.value(0).toDouble(), calibration.value(1).toDouble(),
                                                    sourceOfWord(calibration.value(2).toString().trimmed()), problem);
    }
    return true;
}

bool replace(DbConnection& connection, const HistoryIdentity& who, const QString& chartNo, const QString& key,
             const PictureMeasures& measures, DbError& error)
{
    error.clear();
    for (const Measurement& measurement : measures.measurements) {
        // Every measurement is checked before anything is written, so one bad measurement leaves
        // the stored rows untouched.
        if (!measurement.complete() || measurement.pointsText().size() > kPointsWidth) {
            error = DbError{DbErrorNumber::StatementFailed, QStringLiteral("측정이 완성되지 않았습니다.")};
            return false;
        }
    }
    if (measures.spacing.calibrated()) {
        QString problem;
        // A calibrated spacing is checked through fromSpacing, so only sizes in range with a real
        // source are stored.
        if (!Calibration::fromSpacing(measures.spacing.rowMm, measures.spacing.columnMm, measures.spacing.source,
                                      problem)
                 .calibrated()) {
            error = DbError{DbErrorNumber::StatementFailed, problem};
            return false;
        }
    }
    const QString cut = Str_Cut(key, kRegisterKeyWidth);
    PictureMeasures stored;
    // The stored state is read first, both to skip unchanged parts and to give the audit line its
    // before value.
    if (!read(connection, cut, stored, error))
        return false;
    if (!sameMeasurements(stored.measurements, measures.measurements)) {
        // Measurements are replaced wholesale: all rows are deleted, then each is inserted with
        // seq counting from 1 in list order, which read's order by seq restores.
        if (!connection.exec(QStringLiteral("delete from picture_measure where picture_key = ?"), {cut}, error))
            return false;
        for (qsizetype i = 0; i < measures.measurements.size(); ++i) {
            const Measurement& measurement = measures.measurements.at(i);
            if (!connection.exec(QStringLiteral("insert into picture_measure (picture_key, seq, kind, points) "
                                                "values (?, ?, ?, ?)"),
                                 {cut, int(i + 1), Measurement::kindWord(measurement.kind), measurement.pointsText()},
                                 error))
                return false;
        }
        // The audit detail records counts only, such as "3 -> 4" when a fourth measurement is
        // added.
        const AuditEntry line{
            AuditAction::MeasureChange,
            chartNo,
            cut,
            {},
            {},
            QStringLiteral("%1 -> %2").arg(stored.measurements.size()).arg(measures.measurements.size())};
        if (!HistoryRecords::recordAudit(connection, who, line, error))
            return false;
    }
    if (!sameSpacing(stored.spacing, measures.spacing)) {
        if (!connection.exec(QStringLiteral("delete from picture_calibration where picture_key = ?"), {cut}, error))
            return false;
        // For an uncalibrated spacing the deletion is the whole change, so clearing a calibration
        // removes its row.
        if (measures.spacing.calibrated() &&
            !connection.exec(
                QStringLiteral("insert into picture_calibration (picture_key, row_mm, column_mm, "
                               "source) values (?, ?, ?, ?)"),
                {cut, measures.spacing.rowMm, measures.spacing.columnMm, sourceWord(measures.spacing.source)}, error))
            return false;
        // Example detail: "- -> 0.02 x 0.02 mm (known-length)" when a picture is first calibrated
        // from a reference.
        const AuditEntry line{AuditAction::Calibrate,
                              chartNo,
                              cut,
                              {},
                              {},
                              spacingWords(stored.spacing) + QStringLiteral(" -> ") + spacingWords(measures.spacing)};
        if (!HistoryRecords::recordAudit(connection, who, line, error))
            return false;
    }
    return true;
}

bool replaceNow(DbEngine& engine, const QString& registerLocation, const HistoryIdentity& who, const QString& chartNo,
                const QString& key, const PictureMeasures& measures, DbError& error)
{
    auto connection = engine.open(registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
    // Without a connection or a begun transaction, nothing is written.
    if (!connection || !connection->begin(error))
        return false;
    if (!replace(*connection, who, chartNo, key, measures, error)) {
        // Any failure in replace rolls back, so deleted rows are never left without their
        // replacements or their audit line.
        connection->rollback();
        return false;
    }
    // The result is the commit's, so a failed commit also reports false.
    return connection->commit(error);
}

} // namespace ortivue::MeasureRecords
