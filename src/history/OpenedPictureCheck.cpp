/*
 * Compares picture files just opened with the content the register recorded when they were filed,
 * using one read-only query for all of them. A file is hashed only when its size or modification
 * time differs from its row. When the hash differs too, the file is added to
 * workstation.picturesToldChanged so later checks in the session skip it, and a mismatch audit
 * line is written through PictureHistory. The user then gets one warning listing every such file.
 * Paths the register has no row for are not checked.
 */
#include "history/OpenedPictureCheck.h"

#include "history/PictureHistory.h"
#include "platform/ask/Asker.h"
#include "platform/db/DbBoundMarks.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

namespace ortivue::OpenedPictureCheck {

namespace {

struct Recorded {
    QString sha256;
    qint64 size = 0;
    QString written;
};

} // namespace

QStringList check(Workstation& workstation, const QStringList& paths)
{
    PictureHistory history = PictureHistory::of(workstation);
    const QString registerLocation = workstation.currentSetup().Path_ChartGrp();
    QHash<QString, QString> names; // register name -> path
    // Empty paths and paths already told changed this session are left out; two paths with the
    // same register name keep only the last.
    for (const QString& path : paths)
        if (!path.isEmpty() && !workstation.picturesToldChanged.contains(path))
            names.insert(history.registerName(path), path);
    // With nothing to check, or no register configured, no query is made.
    if (names.isEmpty() || registerLocation.isEmpty())
        return {};

    DbError error;
    auto connection = workstation.db().open(registerLocation, DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        return {}; // the opening itself tells about a register it cannot reach
    QVariantList values;
    for (auto name = names.cbegin(); name != names.cend(); ++name) {
        values << name.key();
    }
    QSqlQuery query;
    if (!connection->exec(
            query,
            QStringLiteral("select file, sha256, size, written_utc from picture_content where file in (%1)")
                .arg(boundMarks(values.size())),
            values, error))
        return {};
    QHash<QString, Recorded> recorded;
    while (query.next())
        recorded.insert(query.value(0).toString(),
                        {query.value(1).toString(), query.value(2).toLongLong(), query.value(3).toString()});
    // The read-only connection is closed before any file is hashed and before recordActions opens
    // its own.
    connection.reset();

    QStringList changed;
    QList<AuditEntry> lines;
    for (auto row = recorded.cbegin(); row != recorded.cend(); ++row) {
        const QString path = names.value(row.key());
        const QFileInfo file(path);
        // A file that is gone, or that has its recorded size and written time, counts as unchanged
        // without hashing.
        if (!file.isFile() || (file.size() == row->size && utcText(file.lastModified()) == row->written))
            continue;
        const FileContent found = contentOfFile(path);
        // The same hash means only the metadata changed, so nothing is reported.
        if (!found.exists() || found.sha256 == row->sha256)
            continue;
        changed << path;
        workstation.picturesToldChanged.insert(path);
        // The chart number is the register name up to its first dot, e.g. 'A.B.jpg' gives 'A'; the
        // hash before is the recorded one, the hash after the one found.
        lines.append({AuditAction::Mismatch, row.key().section(u'.', 0, 0), row.key(), row->sha256, found.sha256,
                      QStringLiteral("changed since filed, seen when opened")});
    }
    if (changed.isEmpty())
        return {};
    // QHash iteration order is arbitrary, so sorting gives the message a fixed order.
    changed.sort();
    QString problem;
    // A failed audit write does not stop the warning; its problem text is appended below the list.
    history.recordActions(lines, problem);
    workstation.asker().tell(
        QStringLiteral("다음 그림 파일은 저장할 때와 내용이 다릅니다. 다른 프로그램이 바꾸었거나 파일이 손상되었을 수 "
                       "있습니다.\n그림은 그대로 보여 드리며, 'ortivue --verify'의 점검 목록에 올립니다.\n\n%1")
                .arg(changed.join(u'\n')) +
            (problem.isEmpty() ? QString() : u'\n' + problem),
        QStringLiteral("그림 파일 확인"), AskIcon::Warning);
    return changed;
}

} // namespace ortivue::OpenedPictureCheck
