#include "history/RecycleArea.h"

#include "history/HistoryRecords.h"
#include "history/PictureHistory.h"
#include "history/PictureVersions.h"
#include "platform/ask/Asker.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/files/ProcessOwnedName.h"
#include "records/PictureFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace ortivue::RecycleArea {

namespace {

const QString kTitle = QStringLiteral("휴지통 비우기");

bool recycledRows(DbConnection& connection, const QString& where, const QVariantList& values, QStringList& files,
                  int& rows, DbError& error)
{
    QSqlQuery query;
    if (!connection.exec(query, QStringLiteral("select recycled_file from picture_recycled ") + where, values, error))
        return false;
    rows = 0;
    while (query.next()) {
        ++rows;
        if (const QString file = query.value(0).toString(); !file.isEmpty())
            files << file;
    }
    return true;
}

// Only a file inside a recycle area is ever removed for good, whatever a row says.
bool insideRecycleArea(const QString& path)
{
    const QFileInfo file(path);
    return file.isAbsolute() && QFileInfo(file.absolutePath()).fileName() == QStringLiteral(".recycle");
}

} // namespace

int putBackUnrecorded(PictureHistory& history, const QDateTime& now)
{
    const QString pictureFolder = history.pictureFolder();
    const QString area = PictureVersions::recycleFolder(pictureFolder);
    if (pictureFolder.isEmpty() || !QFileInfo(area).isDir())
        return 0;
    const QStringList entries = QDir(area).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (entries.isEmpty())
        return 0;
    DbError error;
    // A writable open first: it rolls back what a killed workstation left half written,
    // which a read-only one cannot. A register this user may only read still tells.
    auto connection = history.engine().open(history.registerLocation(), DbAccess::ReadWrite, DbTables::Register, error);
    if (!connection)
        connection = history.engine().open(history.registerLocation(), DbAccess::ReadOnly, DbTables::Register, error);
    // A killed workstation's delete may still be committing on the server: its rows are waited
    // for, or a file would go back while its delete lands. Writers hold their table lock until
    // they end, and a share lock waits for all of them.
    if (connection && connection->isPostgres()) {
        DbError lockError;
        if (!connection->begin(lockError)
            || !connection->exec(QStringLiteral("lock table picture_recycled in share mode"), {}, lockError))
            connection->rollback();
    }
    QStringList files;
    int rows = 0;
    if (!connection || !recycledRows(*connection, {}, {}, files, rows, error))
        return 0; // the register's own error is told where it is used
    QSet<QString> recorded;
    for (const QString& file : std::as_const(files))
        recorded.insert(QFileInfo(file).fileName());
    int givenBack = 0;
    for (const QString& entry : entries) {
        const std::optional<PictureVersions::RecycledName> name = PictureVersions::parseRecycledName(entry);
        if (!name || recorded.contains(entry) ||
            !isLeftoverOfEndedProcess(name->owner, name->recycledAt.toLocalTime(), now))
            continue;
        const QString path = pictureFilePath(pictureFolder, name->original);
        if (!path.isEmpty() && PictureVersions::putBack(area + u'/' + entry, path))
            ++givenBack;
    }
    if (connection->inTransaction())
        connection->rollback();
    return givenBack;
}

int emptyOlderThan(PictureHistory& history, Asker& asker, int days, const QDateTime& now)
{
    const QString cutoff = utcText(now.toUTC().addDays(-days));
    const QString older = QStringLiteral("where deleted_utc < ?");
    DbError error;
    auto connection = history.engine().open(history.registerLocation(), DbAccess::ReadWrite, DbTables::Register, error);
    QStringList files;
    int rows = 0;
    if (!connection || !recycledRows(*connection, older, {cutoff}, files, rows, error)) {
        asker.tell(QStringLiteral("화상정보 데이타를 열 수 없어 휴지통을 비우지 않았습니다.\n%1").arg(error.text),
                   kTitle, AskIcon::Critical);
        return -1;
    }
    if (rows == 0) {
        asker.tell(QStringLiteral("휴지통에 %1일이 지난 그림이 없습니다.").arg(days), kTitle, AskIcon::Information);
        return 0;
    }
    const QString question = QStringLiteral("휴지통에서 %1일이 지난 그림 %2개를 영구히 지웁니다.\n"
                                            "이전 그림과 이력은 그대로 남습니다. 계속할까요?")
                                 .arg(days)
                                 .arg(rows);
    if (!asker.askYesNo(question, kTitle, AskIcon::Question, AskAnswer::No))
        return 0;

    // The emptying is on record before any file goes; files go before their rows, so a
    // crash never leaves a row-less file that the next start would give back.
    const AuditEntry line{AuditAction::EmptyRecycle,
                          {},
                          {},
                          {},
                          {},
                          QStringLiteral("%1 recycled rows deleted before %2").arg(rows).arg(cutoff)};
    if (!connection->begin(error) || !HistoryRecords::recordAudit(*connection, history.identity(), line, error) ||
        !connection->commit(error)) {
        connection->rollback();
        asker.tell(QStringLiteral("이력을 기록하지 못하여 휴지통을 비우지 않았습니다.\n%1").arg(error.text), kTitle,
                   AskIcon::Critical);
        return -1;
    }
    int removed = 0;
    QStringList kept;
    for (const QString& file : std::as_const(files)) {
        if (!QFileInfo::exists(file))
            continue; // gone already
        if (insideRecycleArea(file) && QFile::remove(file))
            ++removed;
        else
            kept << file;
    }
    // A row whose file could not be removed stays, so the file is still known.
    QString condition = older;
    QVariantList values{cutoff};
    for (const QString& file : std::as_const(kept)) {
        condition += QStringLiteral(" and recycled_file <> ?");
        values << file;
    }
    if (!connection->exec(QStringLiteral("delete from picture_recycled ") + condition, values, error)) {
        asker.tell(QStringLiteral("휴지통의 기록을 지우지 못하였습니다.\n%1").arg(error.text), kTitle,
                   AskIcon::Warning);
        return removed;
    }
    if (!kept.isEmpty())
        asker.tell(
            QStringLiteral("휴지통의 파일 %1개를 지우지 못하였습니다:\n%2").arg(kept.size()).arg(kept.join(u'\n')),
            kTitle, AskIcon::Warning);
    return removed;
}

} // namespace ortivue::RecycleArea
