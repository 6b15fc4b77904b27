#include "history/PictureVerify.h"

#include "history/FileContent.h"
#include "history/FolderListing.h"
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
#include <vector>

namespace ortivue {

namespace {

struct Recorded {
    QString sha256;
    qint64 size = 0;
    qint64 writtenMs = -1;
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

// A file of the picture folder hashed while the register is read.
struct EarlyHash {
    QString name;
    FileContent found;
};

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
        contents.insert(query.value(0).toString(), Recorded{query.value(1).toString(), query.value(2).toLongLong(),
                                                            msOfUtcText(query.value(3).toString())});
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
    // The folder is listed, and in the full check every file of it hashed, on the other cores
    // while this one reads the register: each of the three takes about as long as the others.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    const auto progress = [&request, &done, &total] {
        const qint64 now = ++done;
        if (request.progress && (now % 64 == 0 || now == total))
            request.progress(now, total);
    };
    QHash<QString, ListedFile> files;
    std::vector<EarlyHash> early;
    QFuture<void> listing = QtConcurrent::run([&] {
        files = listFolder(folder, !request.full);
        if (!request.full)
            return;
        early.reserve(size_t(files.size()));
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            early.push_back({file.key(), {}});
        total += qint64(early.size());
        QtConcurrent::blockingMap(early, [&folder, &progress](EarlyHash& file) {
            file.found = contentOfFile(folder + u'/' + file.name);
            progress();
        });
    });
    QHash<QString, QString> rowFiles; // file name -> the key of the row naming it
    QHash<QString, Recorded> contents;
    QHash<QString, qint64> versionSizes;
    QHash<QString, QString> versionsHere; // versions recorded for this folder: hash -> file
    QSet<QString> seenChanged;
    const bool readable =
        readRegister(*connection, rowFiles, contents, versionSizes, versionsHere, seenChanged, folder, error);
    listing.waitForFinished();
    if (!readable) {
        report.error = QStringLiteral("the register cannot be read: %1").arg(error.text);
        return report;
    }
    // What the hashing found stands for the listing's look at each file.
    QHash<QString, FileContent> hashed;
    hashed.reserve(qsizetype(early.size()));
    for (EarlyHash& file : early) {
        ListedFile& listed = files[file.name];
        listed.size = file.found.exists() ? file.found.size : -1;
        hashed.insert(file.name, std::move(file.found));
    }
    const QString versions = PictureVersions::versionsFolder(folder);
    const QHash<QString, ListedFile> versionFiles = listFolder(versions, true);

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
        if (disk->size < 0 && request.full)
            continue; // unreadable: told below
        if (disk->size != content->size)
            findings << QStringLiteral("size mismatch: %1 (register %2 bytes, file %3 bytes)")
                            .arg(name)
                            .arg(content->size)
                            .arg(disk->size);
        else if (request.full || disk->writtenMs != content->writtenMs || seenChanged.contains(name))
            jobs.append({HashJob::Kind::Picture, name, folder + u'/' + name, content->sha256, {},
                         disk->writtenMs != content->writtenMs});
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

    // Hashing is the slow part: every core takes its share. Files hashed early are not again.
    QList<HashJob*> toHash;
    for (HashJob& job : jobs) {
        const auto known = job.kind == HashJob::Kind::Version ? hashed.cend() : hashed.constFind(job.name);
        if (known != hashed.cend()) {
            job.found = *known;
            // The listing did not look at the time: the hash's look at the file did.
            job.timeDiffers = job.kind == HashJob::Kind::Picture
                              && job.found.written.toMSecsSinceEpoch() != contents.value(job.name).writtenMs;
        } else {
            toHash << &job;
        }
    }
    total += toHash.size();
    QtConcurrent::blockingMap(toHash, [&progress](HashJob* job) {
        job->found = contentOfFile(job->path);
        progress();
    });
    // Full: a file the early hashing could not read.
    for (auto file = hashed.cbegin(); file != hashed.cend(); ++file)
        if (!file->exists() && contents.contains(file.key()))
            findings << QStringLiteral("unreadable: %1").arg(file.key());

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
