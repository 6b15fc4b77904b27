/*
 * Reads the register's history tables for the history window, each call on its own read-only
 * connection. openToRead and run turn a failed open or statement into the `problem` text.
 * versionsOf merges four sources into one list: the present file, the earlier hashes named by the
 * picture's audit lines, the picture_version rows that name the file, and the recorded content
 * still found in the versions folder. A set of seen hashes keeps each state of the bytes once, and
 * only states with a known kept size survive. recycledOf and auditOf match a patient by chart
 * number or, for rows without one, by an escaped LIKE prefix on the file name.
 */
#include "history/HistoryQueries.h"

#include "history/FileContent.h"
#include "history/HistoryRecords.h"
#include "history/PictureHistory.h"
#include "history/PictureVersions.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"

#include <algorithm>

#include <QFileInfo>
#include <QHash>
#include <QSet>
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

// The register key of the picture a file of the picture folder holds ("<chart>.<name>"), from
// its row or, once deleted, from its recycled row: filing and deletes name the picture by it.
QString rowKeyOf(DbConnection& connection, const QString& file)
{
    // "12345.front.jpg" splits into chart "12345" and picnm "front.jpg", since the second part
    // runs to the end of the text.
    const QString chartNo = file.section(u'.', 0, 0);
    const QString picnm = file.section(u'.', 1);
    DbError error;
    // The live capture row is tried before the recycled row; a failed statement or a blank key
    // moves on, and an empty key comes back when neither has one.
    for (const QString& table : {QStringLiteral("capture"), QStringLiteral("picture_recycled")}) {
        QSqlQuery query;
        if (connection.exec(
                query, QStringLiteral("select \"key\" from %1 where tn1 = 0 and code = ? and picnm = ?").arg(table),
                {chartNo, picnm}, error) &&
            query.next() && !query.value(0).toString().trimmed().isEmpty())
            return query.value(0).toString().trimmed();
    }
    return {};
}

QString likePattern(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled first, so those added for % and _ are not doubled again: "12_3"
    // becomes "12\_3", and "12\_3.%" no longer matches "1203.jpg".
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return escaped;
}

// Rows of one patient: those that carry the chart number, and those without one whose file
// name starts with it (the board's overwrites and file deletes know only the file).
bool selectForPatient(PictureHistory& history, const QString& chartNo, const QString& sql,
                      std::unique_ptr<DbConnection>& connection, QSqlQuery& query, QString& problem)
{
    // The connection goes back through the parameter so the caller keeps it open while it steps
    // through the query's rows.
    connection = openToRead(history, problem);
    return connection
           && run(*connection, query, sql, {chartNo.trimmed(), likePattern(chartNo.trimmed()) + QStringLiteral(".%")},
                  problem);
}

} // namespace

bool versionsOf(PictureHistory& history, const QString& path, QList<PictureVersionItem>& items, QString& problem)
{
    items.clear();
    auto connection = openToRead(history, problem);
    if (!connection)
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    // The name the history rows use for this file, both as picture_version.file and as an audit
    // picture_key.
    const QString name = history.registerName(path);
    const FileContent present = contentOfFile(path);
    if (present.exists())
        items << PictureVersionItem{present.sha256, present.size, {}, {}, {}, {}, path, true};

    // A version row names only the last file its bytes were kept from (the same bytes filed
    // twice are kept once), so the picture's own audit lines tell which bytes it had.
    QString key = rowKeyOf(*connection, name);
    QSqlQuery audit;
    if (!run(*connection, audit,
             QStringLiteral("select hash_before, hash_after, at_utc, host, os_user, action from picture_audit "
                            "where picture_key = ? or picture_key = ? order by at_utc desc"),
             {name, key.isEmpty() ? name : key}, problem))
        return false;
    QSet<QString> seen;
    if (present.exists())
        seen.insert(present.sha256);
    // With no present file there is no writer to look for, so the search starts out done.
    bool presentNamed = !present.exists();
    while (audit.next()) {
        const QString before = audit.value(0).toString();
        // Lines come newest first, so the newest change whose result is the present bytes names
        // who wrote them.
        if (!presentNamed && audit.value(1).toString() == present.sha256) {
            items.first().host = audit.value(3).toString();
            items.first().osUser = audit.value(4).toString();
            items.first().action = audit.value(5).toString();
            presentNamed = true;
        }
        // A line with no earlier hash (a first filing, say) kept nothing, and a hash already seen
        // keeps its newest audit line.
        if (before.isEmpty() || seen.contains(before))
            continue;
        seen.insert(before);
        PictureVersionItem item;
        item.sha256 = before;
        item.keptUtc = audit.value(2).toString();
        item.host = audit.value(3).toString();
        item.osUser = audit.value(4).toString();
        item.action = audit.value(5).toString();
        // The path is where the version would be; an entry with no version row is dropped further
        // down.
        item.path = PictureVersions::versionPath(folder, before);
        items << item;
    }
    QSqlQuery versions;
    if (!run(*connection, versions,
             QStringLiteral("select sha256, size, kept_utc, file from picture_version where folder = ?"), {folder},
             problem))
        return false;
    QHash<QString, qint64> sizes;
    while (versions.next()) {
        const QString sha256 = versions.value(0).toString();
        // Sizes are taken from every version row of the folder, not only this file's, since bytes
        // named by an audit line may be recorded under the last other file that kept them.
        sizes.insert(sha256, versions.value(1).toLongLong());
        // Version rows that name this file add the states no audit line covered.
        if (versions.value(3).toString() == name && !seen.contains(sha256)) {
            seen.insert(sha256);
            PictureVersionItem item;
            item.sha256 = sha256;
            item.keptUtc = versions.value(2).toString();
            item.path = PictureVersions::versionPath(folder, sha256);
            items << item;
        }
    }
    // A change cut off between writing the file and recording it left the bytes the register
    // last knew only in the versions folder; they are an earlier version all the same.
    DbError readError;
    // A failed read leaves an empty value here, so this source adds nothing.
    const FileContent recorded = HistoryRecords::recordedContents(*connection, {name}, readError).value(name);
    if (recorded.exists() && !seen.contains(recorded.sha256)) {
        const QString keptPath = PictureVersions::versionPath(folder, recorded.sha256);
        // Listed only when the version file really holds the recorded bytes.
        if (const FileContent kept = contentOfFile(keptPath); kept.sha256 == recorded.sha256) {
            seen.insert(kept.sha256);
            sizes.insert(kept.sha256, kept.size);
            PictureVersionItem item;
            item.sha256 = kept.sha256;
            // They were put aside when the file was last written.
            item.keptUtc = utcText(present.exists() ? present.written : recorded.written);
            item.path = keptPath;
            items << item;
        }
    }
    // Only bytes that were kept can be listed; their size is the version's.
    QList<PictureVersionItem> kept;
    for (PictureVersionItem& item : items) {
        // An earlier state with no version row in this folder has no kept bytes and is left out.
        if (!item.present) {
            if (!sizes.contains(item.sha256))
                continue;
            item.size = sizes.value(item.sha256);
        }
        kept << item;
    }
    // The present file sorts first, then keptUtc descending; the UTC text form sorts as time, and
    // the stable sort keeps the reading order when times are equal.
    std::stable_sort(kept.begin(), kept.end(), [](const PictureVersionItem& a, const PictureVersionItem& b) {
        return a.present > b.present || (a.present == b.present && a.keptUtc > b.keptUtc);
    });
    items = kept;
    return true;
}

bool recycledOf(PictureHistory& history, const QString& chartNo, QList<RecycledItem>& items, QString& problem)
{
    items.clear();
    std::unique_ptr<DbConnection> connection;
    QSqlQuery query;
    // Only rows that still have a recycled file count, matched by chart number or, with no chart
    // number, by file name prefix.
    if (!selectForPatient(history, chartNo,
                          QStringLiteral("select recycled_file, file, ymd, deleted_utc, sha256 from picture_recycled "
                                         "where recycled_file <> '' and (code = ? or (code is null and file like ? "
                                         "escape '\\')) order by deleted_utc desc"),
                          connection, query, problem))
        return false;
    while (query.next())
        items << RecycledItem{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                              query.value(3).toString(), query.value(4).toString()};
    return true;
}

bool auditOf(PictureHistory& history, const QString& chartNo, QList<AuditItem>& items, QString& problem)
{
    items.clear();
    std::unique_ptr<DbConnection> connection;
    QSqlQuery query;
    // Here a blank chart number counts as missing as well as null, and the prefix is matched on
    // picture_key; lines come oldest first.
    if (!selectForPatient(history, chartNo,
                          QStringLiteral("select at_utc, host, os_user, action, picture_key, hash_before, hash_after, "
                                         "detail from picture_audit where code = ? or ((code is null or code = '') and "
                                         "picture_key like ? escape '\\') order by at_utc"),
                          connection, query, problem))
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
