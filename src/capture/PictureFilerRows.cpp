/*
 * Each call runs on the connection whose transaction the filer holds, and each returns false with
 * error set at its first failed step. That false stops the later steps, so the caller can roll
 * back everything the transaction wrote. writeRows puts in the picture row and, when the slot has
 * a small title of its own, a link row. recordHistory then adds the audit lines, the original-file
 * link, the content change, the tooth tags and any device calibration.
 */
#include "capture/PictureFiler.h"
#include "capture/PictureFilerSlot.h"

#include "history/PictureOriginals.h"
#include "history/HistoryRecords.h"
#include "platform/db/DbConnection.h"
#include "measure/MeasureRecords.h"
#include "teeth/ToothTags.h"
#include "workstation/RecordStore.h"
#include "workstation/RegisterColumns.h"
#include "workstation/TextWidth.h"

#include <QSqlQuery>

// The rows one filed picture writes into the register: its own row, the link row of its small
// title, and its history lines, all on the filing's connection and in its transaction.

namespace ortivue {

namespace {

// Widths the register stores these columns at; longer text is cut by Str_Cut before it is bound.
constexpr int kYmdWidth = 8;
constexpr int kPicNmWidth = 10;
constexpr int kTitleWidth = 10;

// Twelve parameters in column order, shared by the picture row and the link row.
const QString insertRow = QStringLiteral(
    "insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

QString blankWhenEmpty(const QString& text)
{
    return storedText(text);
}

} // namespace

bool PictureFiler::writeRows(DbConnection& connection, const SlotRows& rows, bool replace, DbError& error)
{
    // Cut once here, so the delete, the insert and recordHistory's lookup all use the key exactly
    // as stored.
    const QString key = Str_Cut(rows.key(), kRegisterKeyWidth);
    // replace is true only for a kept picture; a new picture's key was found free by claimNumber,
    // so nothing is deleted first.
    if (replace && !connection.exec(QStringLiteral("delete from capture where \"key\" = ?"), {key}, error))
        return false;
    // tn1 is 0 here, the value claimNumber's max(picno) query selects on.
    const QVariantList picture{key,
                               Str_Cut(rows.chartNo, kRegisterCodeWidth),
                               Str_Cut(rows.ymd, kYmdWidth),
                               rows.number,
                               Str_Cut(rows.pictureName, kPicNmWidth),
                               blankWhenEmpty(rows.memo),
                               0,
                               0,
                               9,
                               Str_Cut(rows.largeTitle, kTitleWidth),
                               Str_Cut(rows.smallTitle, kTitleWidth),
                               Str_Cut(rows.patientName, kTitleWidth)};
    if (!connection.exec(insertRow, picture, error))
        return false;
    // linkTitle is the slot's own trimmed small title; a title that only came from the dialog gets
    // no link row.
    if (rows.linkTitle.isEmpty())
        return true;
    // The link row stores the small title as its code, number 0 and blank text columns; any
    // earlier row of that key is deleted even on a first filing.
    const QString linkKey = Str_Cut(rows.linkKey(), kRegisterKeyWidth);
    const QString blank = QStringLiteral(" ");
    const QVariantList link{linkKey,
                            Str_Cut(rows.linkTitle, kRegisterCodeWidth),
                            Str_Cut(rows.ymd, kYmdWidth),
                            0,
                            Str_Cut(rows.pictureName, kPicNmWidth),
                            blank,
                            0,
                            0,
                            9,
                            blank,
                            blank,
                            blank};
    return connection.exec(QStringLiteral("delete from capture where \"key\" = ?"), {linkKey}, error)
           && connection.exec(insertRow, link, error);
}

bool PictureFiler::recordHistory(DbConnection& connection, const PreparedSlot& entry, const QString& path,
                                 DbError& error)
{
    const QString key = Str_Cut(entry.rows.key(), kRegisterKeyWidth);
    // The default line is File for a new picture or Refile for a kept one, with the picture name.
    AuditEntry line{entry.kept ? AuditAction::Refile : AuditAction::File, entry.rows.chartNo, key, {}, {},
                    entry.rows.pictureName};
    // A called-back picture whose memo or titles changed records those changes; a re-file is
    // recorded when its bytes changed, or when nothing else did.
    QList<AuditEntry> changes;
    if (entry.kept) {
        QSqlQuery query;
        if (!connection.exec(query, QStringLiteral("select picmm, tt1, tt2 from capture where \"key\" = ?"), {key},
                             error))
            return false;
        // Without a stored row nothing is compared, and only the default line is recorded.
        if (query.next()) {
            const auto differs = [&query](int column, const QString& stored) {
                return query.value(column).toString().trimmed() != stored.trimmed();
            };
            const QString hash = entry.after.sha256;
            if (differs(0, entry.rows.memo))
                changes.append({AuditAction::MemoChange, entry.rows.chartNo, key, hash, hash, entry.rows.pictureName});
            // The titles are cut to the stored width first, so a title longer than ten characters
            // is not reported as a change on every re-file.
            if (differs(1, Str_Cut(entry.rows.largeTitle, kTitleWidth))
                || differs(2, Str_Cut(entry.rows.smallTitle, kTitleWidth)))
                changes.append({AuditAction::TitleChange, entry.rows.chartNo, key, hash, hash,
                                entry.rows.smallTitle.trimmed()});
        }
    }
    // With unchanged bytes the first change takes the default line's place; e.g. the memo and
    // titles changed and the hash did not: MemoChange becomes the line and TitleChange is recorded
    // on its own.
    if (!changes.isEmpty() && entry.before.sha256 == entry.after.sha256)
        line = changes.takeFirst();
    for (const AuditEntry& change : std::as_const(changes))
        if (!HistoryRecords::recordAudit(connection, history_.identity(), change, error))
            return false;
    // An X-ray opened from DICOM is linked to its kept original file.
    if (const QString original = entry.picture.deepOriginalSha256();
        !original.isEmpty()
        && !PictureOriginals::record(connection, places_.pictureFolder, history_.registerName(path), original, error))
        return false;
    // The chosen line goes in with the before and after contents; the tooth tags are replaced
    // under the cut key.
    return history_.recordChange(connection, path, entry.before, entry.after, line, error)
           && ToothTags::replace(connection, history_.identity(), {key, entry.rows.chartNo, entry.rows.ymd},
                                 entry.rows.teeth, error)
           && fileDeviceCalibration(connection, entry.rows, key, error);
}

bool PictureFiler::fileDeviceCalibration(DbConnection& connection, const SlotRows& rows, const QString& key,
                                         DbError& error) const
{
    // Without a positive device spacing there is nothing to file, and no measures are read.
    if (rows.devicePixelMm <= 0)
        return true;
    PictureMeasures measures;
    if (!MeasureRecords::read(connection, key, measures, error))
        return false;
    // A calibration of the picture's own (a marked reference, DICOM) stays.
    if (measures.spacing.calibrated())
        return true;
    // The device spacing is used on both axes, e.g. 0.1 mm per pixel becomes 0.1 by 0.1, marked as
    // from the device.
    measures.spacing = {rows.devicePixelMm, rows.devicePixelMm, PixelSpacing::Source::Device};
    return MeasureRecords::replace(connection, history_.identity(), rows.chartNo, key, measures, error);
}

} // namespace ortivue
