/*
 * Carries out changes to filed picture files together with their register records. replaceFile,
 * recycleFile and the three delete methods (through deleteRows) open their own read-write
 * connection and keep the present bytes as a version through PictureVersions before overwriting or
 * moving a file. They then write content, version, recycled and audit rows in one transaction.
 * recordChange and keepVersion serve callers that run the transaction themselves. When the rows
 * cannot be written, deleteRows and recycleFile move the files back, while replaceFile leaves the
 * new bytes written and only reports. recordUnrecordedChange notices bytes changed outside this
 * code before a change is recorded.
 */
#include "history/PictureHistory.h"

#include "history/PictureVersions.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "records/PictureFileName.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace ortivue {

namespace {

QString keptNotice(const QString& what, const QString& path, const QString& why)
{
    // The placeholders put `path` first, then the verb phrase `what`, then `why` on a line of its
    // own.
    return QStringLiteral("이전 그림을 보관할 수 없어 '%1'을(를) %2 않았습니다.\n%3").arg(path, what, why);
}

QString registerNotice(const QString& what, const QString& text)
{
    return QStringLiteral("화상정보 데이타를 열 수 없어 %1 않았습니다.\n%2").arg(what, text);
}

struct RecycledRow {
    QVariantList columns; // the capture row's twelve columns, in select order
    QString file;
    QString path;
    QString recycledPath;
    FileContent kept;
};

// The twelve capture columns, in the order deleteRows reads them by index: 0 key, 1 code, 3 picno,
// 4 picnm, 6 tn1, 8 tn3; key is quoted in the SQL.
const QString kColumns = QStringLiteral("\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3");

} // namespace

PictureHistory::PictureHistory(DbEngine& engine, QString registerLocation, QString pictureFolder, HistoryIdentity who)
    : engine_(engine)
    , registerLocation_(std::move(registerLocation))
    , pictureFolder_(std::move(pictureFolder))
    , who_(std::move(who))
{
}

PictureHistory PictureHistory::of(Workstation& workstation)
{
    Class_Setup& setup = workstation.currentSetup();
    return PictureHistory(workstation.db(), setup.Path_ChartGrp(), setup.Setup(40), HistoryIdentity::ofThisProcess());
}

QString PictureHistory::registerName(const QString& path) const
{
    const QFileInfo file(path);
    // Only a file directly inside the picture folder gets its bare name. With folder /pics,
    // /pics/a.jpg is 'a.jpg', while /pics/sub/a.jpg and /other/a.jpg keep their absolute paths. An
    // empty folder setting always gives the absolute path.
    if (!pictureFolder_.isEmpty() && file.absolutePath() == QFileInfo(pictureFolder_).absoluteFilePath())
        return file.fileName();
    return file.absoluteFilePath();
}

bool PictureHistory::keepVersion(const QString& path, FileContent& kept, QString& problem) const
{
    QString why;
    if (PictureVersions::keep(path, kept, why))
        return true;
    // The refusal message says the file was not changed; the delete paths word their own.
    problem = keptNotice(QStringLiteral("바꾸지"), path, why);
    return false;
}

bool PictureHistory::recordChange(DbConnection& connection, const QString& path, const FileContent& before,
                                  const FileContent& after, const AuditEntry& entry, DbError& error) const
{
    const QString name = registerName(path);
    AuditEntry line = entry;
    // A key set by the caller wins; otherwise the register name is the key.
    line.pictureKey = line.pictureKey.isEmpty() ? name : line.pictureKey;
    line.hashBefore = before.sha256;
    line.hashAfter = after.sha256;
    // Bytes written again unchanged needed no version.
    const bool versionKept = before.exists() && before.sha256 != after.sha256;
    // A change made outside this code is recorded first, against the bytes found before this
    // write. Then come the new content, the replaced bytes as a version and the audit line; any
    // failure stops the chain and leaves the caller's transaction to roll back.
    return recordUnrecordedChange(connection, path, before, entry.chartNo, error)
           && HistoryRecords::recordContent(connection, name, after, error)
           && (!versionKept
               || HistoryRecords::recordVersion(connection, QFileInfo(path).absolutePath(), before, name, error))
           && HistoryRecords::recordAudit(connection, who_, line, error);
}

bool PictureHistory::recordUnrecordedChange(DbConnection& connection, const QString& path, const FileContent& found,
                                            const QString& chartNo, DbError& error) const
{
    // A change cut off between writing the file and recording it (a crash, a kill), or another
    // program, left the file with bytes the register never heard of. The bytes it knew were kept
    // before any write of ours, so they are recorded as a version before this change is.
    const QString name = registerName(path);
    // A failed read is recognized by a non-empty error text, not by the returned hash.
    DbError readError;
    const QHash<QString, FileContent> recordedByName = HistoryRecords::recordedContents(connection, {name}, readError);
    if (!readError.text.isEmpty()) {
        error = readError;
        return false;
    }
    const FileContent recorded = recordedByName.value(name);
    // There is nothing to add when the register never recorded the file, the file is absent now,
    // or the bytes are those recorded.
    if (!recorded.exists() || !found.exists() || recorded.sha256 == found.sha256)
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    const FileContent kept = contentOfFile(PictureVersions::versionPath(folder, recorded.sha256));
    // The recorded bytes count as kept only if the store holds a file with that hash under its
    // content name, and only then is a version row written.
    const bool bytesKept = kept.sha256 == recorded.sha256;
    if (bytesKept && !HistoryRecords::recordVersion(connection, folder, kept, name, error))
        return false;
    // Opening the picture may have told of this change already.
    QSqlQuery told;
    if (!connection.exec(told,
                         QStringLiteral("select 1 from picture_audit where action = ? and picture_key = ? and "
                                        "hash_before = ? and hash_after = ?"),
                         {AuditAction::Mismatch, name, recorded.sha256, found.sha256}, error))
        return false;
    // OpenedPictureCheck writes the same action, register name and hash pair, so a line it already
    // wrote stops a second one.
    if (told.next())
        return true;
    const AuditEntry line{AuditAction::Mismatch, chartNo, name, recorded.sha256, found.sha256,
                          bytesKept ? QStringLiteral("changed without a record; the earlier bytes were kept")
                                    : QStringLiteral("changed without a record; the earlier bytes were not kept")};
    return HistoryRecords::recordAudit(connection, who_, line, error);
}

bool PictureHistory::replaceFile(const QString& path, const std::function<int(const QString&)>& write,
                                 AuditEntry entry, QString& problem, int& writeError)
{
    problem.clear();
    writeError = 0;
    std::unique_ptr<DbConnection> connection;
    DbError error;
    // The register is opened before anything is written, so an unreachable register leaves the
    // file untouched; with no register configured the file is still written but nothing is
    // recorded.
    if (!registerLocation_.isEmpty()) {
        connection = engine_.open(registerLocation_, DbAccess::ReadWrite, DbTables::Register, error);
        if (!connection) {
            problem = registerNotice(QStringLiteral("'") + path + QStringLiteral("'을(를) 바꾸지"), error.text);
            return false;
        }
    }
    FileContent before;
    if (!keepVersion(path, before, problem))
        return false;
    // A write error returns false with `problem` empty; the caller tells the two apart by
    // `writeError`.
    writeError = write(path);
    if (writeError != 0)
        return false;
    if (!connection)
        return true;
    const FileContent after = contentOfFile(path);
    if (entry.action.isEmpty())
        entry.action = before.exists() ? AuditAction::Overwrite : AuditAction::File;
    // By this point the file is already written. A recording failure therefore rolls back only the
    // rows and still returns true, with `problem` saying the earlier bytes were kept.
    if (!connection->begin(error) || !recordChange(*connection, path, before, after, entry, error)
        || !connection->commit(error)) {
        connection->rollback();
        problem = QStringLiteral("그림은 저장되었으나 변경 이력을 기록하지 못하였습니다 (%1). 이전 그림은 보관되어 있습니다.")
                      .arg(error.text);
    }
    return true;
}

int PictureHistory::deletePicture(const QString& key, QString& problem)
{
    return deleteRows(QStringLiteral("\"key\" = ?"), {key}, {}, problem);
}

int PictureHistory::deleteVisitPicture(const QString& chartNo, const QString& ymd, const QString& pictureName,
                                       QString& problem)
{
    // The chart number is trimmed both for the query and for the audit line's fallback;
    // deletePicture passes no fallback.
    return deleteRows(QStringLiteral("code = ? and ymd = ? and picnm = ?"), {chartNo.trimmed(), ymd, pictureName},
                      chartNo.trimmed(), problem);
}

int PictureHistory::deleteVisit(const QString& chartNo, const QString& ymd, QString& problem)
{
    return deleteRows(QStringLiteral("code = ? and ymd = ?"), {chartNo.trimmed(), ymd}, chartNo.trimmed(), problem);
}

int PictureHistory::deleteRows(const QString& condition, const QVariantList& values, const QString& chartNo,
                               QString& problem)
{
    problem.clear();
    DbError error;
    auto connection = engine_.open(registerLocation_, DbAccess::ReadWrite, DbTables::Register, error);
    // A failure to open or begin returns -1 before any file is touched.
    if (!connection || !connection->begin(error)) {
        problem = registerNotice(QStringLiteral("삭제하지"), error.text);
        return -1;
    }
    QList<RecycledRow> rows;
    {
        QSqlQuery query;
        if (!connection->exec(query, QStringLiteral("select %1 from capture where %2").arg(kColumns, condition), values,
                              error)) {
            connection->rollback();
            problem = registerNotice(QStringLiteral("삭제하지"), error.text);
            return -1;
        }
        while (query.next()) {
            RecycledRow row;
            for (int column = 0; column < 12; ++column)
                row.columns << query.value(column);
            // Only a row whose tn1 is 0 gets a file name, built from tn3, code, picnm and picno;
            // other rows are deleted without moving any file.
            if (query.value(6).toInt() == 0) {
                row.file = pictureFileName(query.value(8).toInt(), query.value(1).toString(),
                                           query.value(4).toString(), query.value(3).toInt());
                row.path = pictureFilePath(pictureFolder_, row.file);
            }
            rows.append(row);
        }
    }

    // Files move first, rows after; the moves are undone when the rows cannot be recorded.
    auto undoMoves = [&rows] {
        for (const RecycledRow& row : std::as_const(rows))
            if (!row.recycledPath.isEmpty())
                PictureVersions::putBack(row.recycledPath, row.path);
    };
    for (RecycledRow& row : rows) {
        // Rows without a file, or whose file is already gone, move nothing.
        if (row.path.isEmpty() || !QFileInfo::exists(row.path))
            continue;
        QString why;
        const bool kept = PictureVersions::keep(row.path, row.kept, why);
        // On failure the transaction is rolled back and every file moved for earlier rows is moved
        // back. The refusal text is the recycle reason as given, or the kept-version notice when
        // keeping failed.
        if (!kept || !PictureVersions::recycle(row.path, row.recycledPath, why)) {
            connection->rollback();
            undoMoves();
            problem = kept ? why : keptNotice(QStringLiteral("삭제하지"), row.path, why);
            return -1;
        }
    }
    bool ok = true;
    const QString now = utcNow();
    for (const RecycledRow& row : std::as_const(rows)) {
        // A row whose file was already gone is kept all the same, naming no recycled file.
        QVariantList recycled{row.recycledPath.isEmpty() ? QStringLiteral("") : row.recycledPath, row.file};
        recycled += row.columns;
        // That makes 16 values in all (recycled file, file, the twelve columns, hash and deletion
        // time), matching the 16 placeholders.
        recycled << row.kept.sha256 << now;
        // The chart number comes from code and the key from the key column, both trimmed; the
        // detail names the recycled file only when the row had one.
        AuditEntry line{AuditAction::Delete, row.columns.at(1).toString().trimmed(), row.columns.at(0).toString().trimmed(),
                        row.kept.sha256, {}, row.file.isEmpty() ? QString() : QStringLiteral("recycled ") + row.file};
        if (line.chartNo.isEmpty())
            line.chartNo = chartNo;
        // Once a step fails, the && chain skips every later step for all remaining rows, so
        // `error` keeps the first failure.
        ok = ok
             && connection->exec(QStringLiteral("insert into picture_recycled (recycled_file, file, %1, sha256, "
                                                "deleted_utc) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                     .arg(kColumns),
                                 recycled, error)
             && (row.file.isEmpty() || HistoryRecords::forgetContent(*connection, row.file, error))
             && HistoryRecords::recordVersion(*connection, pictureFolder_, row.kept, row.file, error)
             && HistoryRecords::recordAudit(*connection, who_, line, error);
    }
    // The capture rows are deleted only after every recycled row is written, and then a single
    // commit follows.
    ok = ok && connection->exec(QStringLiteral("delete from capture where %1").arg(condition), values, error)
         && connection->commit(error);
    if (!ok) {
        connection->rollback();
        undoMoves();
        problem = QStringLiteral("화상자료를 삭제하지 못하였습니다 (%1).").arg(error.text);
        return -1;
    }
    // The count includes rows that had no file; a condition matching nothing commits and returns
    // 0.
    return int(rows.size());
}

bool PictureHistory::recycleFile(const QString& path, QString& problem)
{
    problem.clear();
    DbError error;
    std::unique_ptr<DbConnection> connection;
    if (!registerLocation_.isEmpty()) {
        connection = engine_.open(registerLocation_, DbAccess::ReadWrite, DbTables::Register, error);
        if (!connection) {
            problem = registerNotice(QStringLiteral("'") + path + QStringLiteral("'을(를) 삭제하지"), error.text);
            return false;
        }
    }
    // When the register opened but the file is missing, false comes with an empty `problem`.
    if (!QFileInfo(path).isFile())
        return false; // gone already: nothing to keep, nothing to say beyond that it failed
    FileContent kept;
    QString recycledPath, why;
    if (!PictureVersions::keep(path, kept, why)) {
        problem = keptNotice(QStringLiteral("삭제하지"), path, why);
        return false;
    }
    if (!PictureVersions::recycle(path, recycledPath, why)) {
        problem = why;
        return false;
    }
    // Without a register the file is only moved to the recycle area.
    if (!connection)
        return true;
    const QString name = registerName(path);
    const AuditEntry line{AuditAction::Delete, {}, name, kept.sha256, {}, QStringLiteral("recycled ") + name};
    // The recycled row lets the file be restored or emptied like a deleted picture's; a file
    // without rows has no register columns to keep.
    const QString insertRecycled = QStringLiteral(
        "insert into picture_recycled (recycled_file, file, sha256, deleted_utc) values (?, ?, ?, ?)");
    if (connection->begin(error)
        && connection->exec(insertRecycled, {recycledPath, name, kept.sha256, utcNow()}, error)
        && HistoryRecords::forgetContent(*connection, name, error)
        && HistoryRecords::recordVersion(*connection, QFileInfo(path).absolutePath(), kept, name, error)
        && HistoryRecords::recordAudit(*connection, who_, line, error) && connection->commit(error))
        return true;
    // Rollback also runs when begin failed, and the file is put back where it was so the disk
    // matches the unchanged register.
    connection->rollback();
    PictureVersions::putBack(recycledPath, path);
    problem = QStringLiteral("'%1'을(를) 삭제하지 못하였습니다 (%2).").arg(path, error.text);
    return false;
}

bool PictureHistory::recordAction(const AuditEntry& entry, QString& problem)
{
    return recordActions({entry}, problem);
}

bool PictureHistory::recordActions(const QList<AuditEntry>& entries, QString& problem)
{
    // Without a register there is nothing to record into, as for a change of a file.
    if (entries.isEmpty() || registerLocation_.isEmpty())
        return true;
    DbError error;
    auto connection = engine_.open(registerLocation_, DbAccess::ReadWrite, DbTables::Register, error);
    // A failed open leaves begun false, so the loop does nothing and no rollback is tried; the
    // open's error text goes into `problem`.
    const bool begun = connection && connection->begin(error);
    bool ok = begun;
    for (const AuditEntry& entry : entries)
        ok = ok && HistoryRecords::recordAudit(*connection, who_, entry, error);
    // A failed commit is rolled back like a failed audit line, so either every entry is recorded
    // or none is.
    if (ok && connection->commit(error))
        return true;
    if (begun)
        connection->rollback();
    problem = QStringLiteral("이력을 기록하지 못하였습니다 (%1).").arg(error.text);
    return false;
}

} // namespace ortivue
