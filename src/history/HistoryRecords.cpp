/*
 * Writes the register's history rows on a connection the caller provides: content identities of
 * picture files, kept versions and audit lines. Text values are cut to fixed widths, and the same
 * cut is applied when names are looked up again, so long names still match. recordContent replaces
 * a file's row by deleting and then inserting. recordVersion updates the row of bytes already
 * kept. recordAudit first announces a picture change to other workstations, then appends the line.
 * HistoryIdentity names the acting host and effective operating-system user.
 */
#include "history/HistoryRecords.h"

#include "history/FolderListing.h"
#include "platform/db/DbBoundMarks.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbNotices.h"

#include <QSqlQuery>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace ortivue {

namespace {

QString cut(const QString& text, int width)
{
    // The width is counted in UTF-16 code units; a shorter text comes back whole.
    return text.left(width);
}

} // namespace

HistoryIdentity HistoryIdentity::ofThisProcess()
{
    HistoryIdentity who;
    who.host = QSysInfo::machineHostName();
    // With no password entry for the effective user, the numeric id is used instead, such as
    // "1000".
    if (const passwd* entry = ::getpwuid(::geteuid()))
        who.osUser = QString::fromLocal8Bit(entry->pw_name);
    else
        who.osUser = QString::number(::geteuid());
    return who;
}

namespace HistoryRecords {

bool recordContent(DbConnection& connection, const QString& file, const FileContent& content, DbError& error)
{
    // Forgetting first leaves at most one row per file from this call; an empty content only
    // forgets, since it means there is no file.
    if (!forgetContent(connection, file, error))
        return false;
    if (!content.exists())
        return true;
    return connection.exec(
        QStringLiteral("insert into picture_content (file, sha256, size, written_utc) values (?, ?, ?, ?)"),
        {cut(file, 120), content.sha256, content.size, utcText(content.written)}, error);
}

QHash<QString, FileContent> recordedContents(DbConnection& connection, const QStringList& files, DbError& error)
{
    QHash<QString, FileContent> recorded;
    // An empty list returns at once, so no statement with an empty "in ()" list is built.
    if (files.isEmpty())
        return recorded;
    QVariantList values;
    for (const QString& file : files) {
        // Names are cut as they were stored, so the result is keyed by the stored name, at most
        // 120 characters.
        values << cut(file, 120);
    }
    QSqlQuery query;
    if (!connection.exec(
            query,
            QStringLiteral("select file, sha256, size, written_utc from picture_content where file in (%1)")
                .arg(boundMarks(values.size())),
            values, error))
        return recorded;
    while (query.next())
        recorded.insert(query.value(0).toString(),
                        {query.value(1).toString(), query.value(2).toLongLong(),
                         QDateTime::fromMSecsSinceEpoch(msOfUtcText(query.value(3).toString()), Qt::UTC)});
    return recorded;
}

bool forgetContent(DbConnection& connection, const QString& file, DbError& error)
{
    return connection.exec(QStringLiteral("delete from picture_content where file = ?"), {cut(file, 120)}, error);
}

bool recordVersion(DbConnection& connection, const QString& folder, const FileContent& content, const QString& file,
                   DbError& error)
{
    // Nothing was kept, so there is no row to write and the call succeeds.
    if (!content.exists())
        return true;
    // The same bytes kept again are the same version. One statement, so two workstations keeping
    // the same bytes at once both succeed instead of the later one meeting the other's new row.
    return connection.exec(
        QStringLiteral("insert into picture_version (folder, sha256, size, kept_utc, file) values (?, ?, ?, ?, ?) "
                       "on conflict (folder, sha256) do update set size = excluded.size, "
                       "kept_utc = excluded.kept_utc, file = excluded.file"),
        {cut(folder, 250), content.sha256, content.size, utcNow(), cut(file, 120)}, error);
}

bool recordAudit(DbConnection& connection, const HistoryIdentity& who, const AuditEntry& entry, DbError& error)
{
    // Every change of a picture writes its audit line, so the other workstations are told here,
    // in the same transaction; actions that change no picture tell nobody.
    const bool changesPictures = entry.action != AuditAction::Print && entry.action != AuditAction::Export &&
                                 entry.action != AuditAction::DicomSend && entry.action != AuditAction::Mismatch;
    if (changesPictures && !DbNotices::announcePictureChange(connection, entry.chartNo, error))
        return false;
    return connection.exec(
        QStringLiteral("insert into picture_audit (at_utc, host, os_user, action, code, picture_key, hash_before, "
                       "hash_after, detail) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {utcNow(), cut(who.host, 64), cut(who.osUser, 64), entry.action, cut(entry.chartNo, 15),
         cut(entry.pictureKey, 250), entry.hashBefore, entry.hashAfter, cut(entry.detail, 250)},
        error);
}

} // namespace HistoryRecords

} // namespace ortivue
