#include "history/HistoryQueries.h"

#include "history/FileContent.h"
#include "history/PictureHistory.h"
#include "history/PictureVersions.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace ortivue::HistoryQueries {

namespace {

std::unique_ptr<DbConnection> openToRead(PictureHistory& history, QString& problem)
{
    DbError error;
    auto connection = history.engine().open(history.registerLocation(), DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        problem = QStringLiteral("화상정보 데이타를 열 수 없습니다.\n%1").arg(error.text);
    return connection;
}

bool run(DbConnection& connection, QSqlQuery& query, const QString& sql, const QVariantList& values, QString& problem)
{
    DbError error;
    if (connection.exec(query, sql, values, error))
        return true;
    problem = QStringLiteral("화상정보 데이타를 읽을 수 없습니다.\n%1").arg(error.text);
    return false;
}

// The newest audit line whose change left (`column` hash_after) or replaced (hash_before)
// these bytes: it names the workstation and user.
void fillWho(DbConnection& connection, const QString& column, PictureVersionItem& item)
{
    QSqlQuery query;
    DbError error;
    if (connection.exec(query,
                        QStringLiteral("select host, os_user, action from picture_audit where %1 = ? "
                                       "order by at_utc desc")
                            .arg(column),
                        {item.sha256}, error)
        && query.next()) {
        item.host = query.value(0).toString();
        item.osUser = query.value(1).toString();
        item.action = query.value(2).toString();
    }
}

QString likePattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return escaped;
}

} // namespace

bool versionsOf(PictureHistory& history, const QString& path, QList<PictureVersionItem>& items, QString& problem)
{
    items.clear();
    auto connection = openToRead(history, problem);
    if (!connection)
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    if (const FileContent present = contentOfFile(path); present.exists()) {
        PictureVersionItem item{present.sha256, present.size, {}, {}, {}, {}, path, true};
        fillWho(*connection, QStringLiteral("hash_after"), item);
        items << item;
    }
    QSqlQuery query;
    if (!run(*connection, query,
             QStringLiteral("select sha256, size, kept_utc from picture_version where folder = ? and file = ? "
                            "order by kept_utc desc"),
             {folder, history.registerName(path)}, problem))
        return false;
    while (query.next()) {
        PictureVersionItem item;
        item.sha256 = query.value(0).toString();
        item.size = query.value(1).toLongLong();
        item.keptUtc = query.value(2).toString();
        item.path = PictureVersions::versionPath(folder, item.sha256);
        if (!items.isEmpty() && items.first().present && items.first().sha256 == item.sha256)
            continue; // the present bytes, kept once before
        items << item;
    }
    for (PictureVersionItem& item : items)
        if (!item.present)
            fillWho(*connection, QStringLiteral("hash_before"), item);
    return true;
}

bool recycledOf(PictureHistory& history, const QString& chartNo, QList<RecycledItem>& items, QString& problem)
{
    items.clear();
    auto connection = openToRead(history, problem);
    if (!connection)
        return false;
    QSqlQuery query;
    if (!run(*connection, query,
             QStringLiteral("select recycled_file, file, ymd, deleted_utc, sha256 from picture_recycled "
                            "where recycled_file <> '' and (code = ? or (code is null and file like ? escape '\\')) "
                            "order by deleted_utc desc"),
             {chartNo.trimmed(), likePattern(chartNo.trimmed()) + QStringLiteral(".%")}, problem))
        return false;
    while (query.next())
        items << RecycledItem{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                              query.value(3).toString(), query.value(4).toString()};
    return true;
}

bool auditOf(PictureHistory& history, const QString& chartNo, QList<AuditItem>& items, QString& problem)
{
    items.clear();
    auto connection = openToRead(history, problem);
    if (!connection)
        return false;
    QSqlQuery query;
    if (!run(*connection, query,
             QStringLiteral("select at_utc, host, os_user, action, picture_key, hash_before, hash_after, detail "
                            "from picture_audit where code = ? or ((code is null or code = '') and picture_key like ? "
                            "escape '\\') order by at_utc"),
             {chartNo.trimmed(), likePattern(chartNo.trimmed()) + QStringLiteral(".%")}, problem))
        return false;
    while (query.next()) {
        AuditItem item;
        item.atUtc = query.value(0).toString();
        item.host = query.value(1).toString();
        item.osUser = query.value(2).toString();
        item.action = query.value(3).toString();
        item.pictureKey = query.value(4).toString();
        item.hashBefore = query.value(5).toString();
        item.hashAfter = query.value(6).toString();
        item.detail = query.value(7).toString();
        items << item;
    }
    return true;
}

} // namespace ortivue::HistoryQueries
