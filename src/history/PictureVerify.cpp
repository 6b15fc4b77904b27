#include "history/PictureVerify.h"

#include "history/FileContent.h"
#include "history/HistoryRecords.h"
#include "history/PictureVersions.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "records/PictureFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QtConcurrent>

#include <atomic>

namespace ortivue {

namespace {

struct OnDisk {
    qint64 size = 0;
    QString written;
};

struct Recorded {
    QString sha256;
    qint64 size = 0;
    QString written;
};

// A file to hash, and what its hash is checked against.
struct HashJob {
    enum class Kind { Picture, Unrecorded, Version };
    Kind kind = Kind::Picture;
    QString name; // file name in the picture folder, or a version's hash
    QString path;
    QString expected;
    FileContent found;
    bool timeDiffers = false;
};

QHash<QString, OnDisk> listFiles(const QString& folder)
{
    QHash<QString, OnDisk> files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    files.reserve(entries.size());
    for (const QFileInfo& entry : entries)
        files.insert(entry.fileName(), OnDisk{entry.size(), utcText(entry.lastModified())});
    return files;
}

bool readRegister(DbConnection& connection, QHash<QString, QString>& rowFiles, QHash<QString, Recorded>& contents,
                  QHash<QString, qint64>& versionSizes, QHash<QString, QString>& versionsHere,
                  QSet<QString>& seenChanged, const QString& folder, DbError& error)
{
    QSqlQuery query;
    // Picture rows only: a title link row (its key "chart.name" has no '^') names a picture
    // that its own picture row names too.
    if (!connection.exec(query,
                         QStringLiteral("select \"key\", tn3, code, picnm, picno from capture "
                                        "where tn1 = 0 and \"key\" like '%^%'"),
                         {}, error))
        return false;
    while (query.next()) {
        const QString file = pictureFileName(query.value(1).toInt(), query.value(2).toString(),
                                             query.value(3).toString(), query.value(4).toInt());
        if (!file.isEmpty())
            rowFiles.insert(file, query.value(0).toString().trimmed());
    }
    if (!connection.exec(query, QStringLiteral("select file, sha256, size, written_utc from picture_content"), {}, error))
        return false;
    while (query.next())
        contents.insert(query.value(0).toString(),
                        Recorded{query.value(1).toString(), query.value(2).toLongLong(), query.value(3).toString()});
    if (!connection.exec(query, QStringLiteral("select folder, sha256, size, file from picture_version"), {}, error))
        return false;
    while (query.next()) {
        versionSizes.insert(query.value(1).toString(), query.value(2).toLongLong());
        if (query.value(0).toString() == folder)
            versionsHere.insert(query.value(1).toString(), query.value(3).toString());
    }
    // Files a workstation found changed when it opened them.
    if (!connection.exec(query, QStringLiteral("select distinct picture_key from picture_audit where action = ?"),
                         {AuditAction::Mismatch}, error))
        return false;
    while (query.next())
        seenChanged.insert(query.value(0).toString());
    return true;
}

} // namespace

VerifyReport verifyPictures(DbEngine& engine, const VerifyRequest& request)
{
    VerifyReport report;
    const QString folder = QFileInfo(request.pictureFolder).absoluteFilePath();
    if (request.pictureFolder.isEmpty() || !QFileInfo(folder).isDir()) {
        report.error = QStringLiteral("picture folder '%1' is not there").arg(request.pictureFolder);
        return report;
    }
    DbError error;
    auto connection = engine.open(request.registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
    if (!connection) {
        report.error = QStringLiteral("the register cannot be opened: %1").arg(error.text);
        return report;
    }
    QHash<QString, QString> rowFiles; // file name -> the key of the row naming it
    QHash<QString, Recorded> contents;
    QHash<QString, qint64> versionSizes;
    QHash<QString, QString> versionsHere; // versions recorded for this folder: hash -> file
    QSet<QString> seenChanged;
    if (!readRegister(*connection, rowFiles, contents, versionSizes, versionsHere, seenChanged, folder, error)) {
        report.error = QStringLiteral("the register cannot be read: %1").arg(error.text);
        return report;
    }
    const QHash<QString, OnDisk> files = listFiles(folder);
    const QString versions = PictureVersions::versionsFolder(folder);
    const QHash<QString, OnDisk> versionFiles = listFiles(versions);

    QStringList& findings = report.findings;
    QList<HashJob> jobs;
    for (auto row = rowFiles.cbegin(); row != rowFiles.cend(); ++row) {
        if (!files.contains(row.key()))
            findings << QStringLiteral("missing file: %1 (row %2)").arg(row.key(), row.value());
        else if (!contents.contains(row.key()))
            jobs.append({HashJob::Kind::Unrecorded, row.key(), folder + u'/' + row.key(), {}, {}});
    }
    for (auto content = contents.cbegin(); content != contents.cend(); ++content) {
        const QString& name = content.key();
        if (name.contains(u'/'))
            continue; // a file outside the picture folder (a title folder's)
        const auto disk = files.constFind(name);
        if (disk == files.cend()) {
            if (!rowFiles.contains(name))
                findings << QStringLiteral("missing file: %1").arg(name);
            continue;
        }
        if (disk->size != content->size)
            findings << QStringLiteral("size mismatch: %1 (register %2 bytes, file %3 bytes)")
                            .arg(name)
                            .arg(content->size)
                            .arg(disk->size);
        else if (request.full || disk->written != content->written || seenChanged.contains(name))
            jobs.append({HashJob::Kind::Picture, name, folder + u'/' + name, content->sha256, {},
                         disk->written != content->written});
    }
    for (auto disk = files.cbegin(); disk != files.cend(); ++disk) {
        if (rowFiles.contains(disk.key()) || contents.contains(disk.key()))
            continue;
        // A patient photo has no register row; it is recorded the first time it is seen.
        if (disk.key().endsWith(QLatin1String(".000")))
            jobs.append({HashJob::Kind::Unrecorded, disk.key(), folder + u'/' + disk.key(), {}, {}});
        else
            findings << QStringLiteral("orphan file: %1").arg(disk.key());
    }
    for (auto version = versionFiles.cbegin(); version != versionFiles.cend(); ++version) {
        if (version.key().startsWith(u'.'))
            continue;
        const auto recorded = versionSizes.constFind(version.key());
        if (recorded != versionSizes.cend() && *recorded != version->size)
            findings << QStringLiteral("damaged version: %1 (%2 bytes, kept %3 bytes)")
                            .arg(version.key())
                            .arg(version->size)
                            .arg(*recorded);
        else if (request.full)
            jobs.append({HashJob::Kind::Version, version.key(), versions + u'/' + version.key(), version.key(), {}});
    }
    for (auto version = versionsHere.cbegin(); version != versionsHere.cend(); ++version)
        if (!versionFiles.contains(version.key()))
            findings << QStringLiteral("missing version: %1 (of %2)").arg(version.key(), version.value());

    // Hashing is the slow part: every core takes its share.
    std::atomic<qint64> done{0};
    const qint64 total = jobs.size();
    QtConcurrent::blockingMap(jobs, [&](HashJob& job) {
        job.found = contentOfFile(job.path);
        const qint64 now = ++done;
        if (request.progress && (now % 64 == 0 || now == total))
            request.progress(now, total);
    });

    QList<HashJob> toRecord;
    for (const HashJob& job : std::as_const(jobs)) {
        if (!job.found.exists()) {
            findings << QStringLiteral("unreadable: %1").arg(job.path.mid(folder.size() + 1));
            continue;
        }
        switch (job.kind) {
        case HashJob::Kind::Picture:
            if (job.found.sha256 != job.expected)
                findings << QStringLiteral("hash mismatch: %1").arg(job.name);
            else if (job.timeDiffers)
                toRecord.append(job); // the same bytes written again: its time is brought up to date
            break;
        case HashJob::Kind::Version:
            if (job.found.sha256 != job.expected)
                findings << QStringLiteral("damaged version: %1 (its bytes no longer match)").arg(job.name);
            break;
        case HashJob::Kind::Unrecorded:
            toRecord.append(job);
            break;
        }
    }
    if (!toRecord.isEmpty() && connection->begin(error)) {
        bool ok = true;
        for (const HashJob& job : std::as_const(toRecord))
            ok = ok && HistoryRecords::recordContent(*connection, job.name, job.found, error);
        if (ok && connection->commit(error)) {
            for (const HashJob& job : std::as_const(toRecord))
                report.registered += job.kind == HashJob::Kind::Unrecorded ? 1 : 0;
        } else {
            connection->rollback();
        }
    }
    // A file seen changed when it was opened, and changed still, is named as such too.
    for (const QString& name : std::as_const(seenChanged))
        if (findings.contains(QStringLiteral("hash mismatch: %1").arg(name))
            || findings.filter(QStringLiteral("size mismatch: %1 (").arg(name)).size() > 0)
            findings << QStringLiteral("changed when opened: %1").arg(name);
    findings.sort();
    report.ran = true;
    return report;
}

} // namespace ortivue
