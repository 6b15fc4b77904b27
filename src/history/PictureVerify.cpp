#include "history/PictureVerify.h"

#include "history/FileContent.h"
#include "history/FolderListing.h"
#include "history/HistoryRecords.h"
#include "history/PictureVersions.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbRowReader.h"
#include "records/PictureFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtConcurrent>

#include <atomic>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace ortivue {

namespace {

// Everything known of one file name of the picture folder: the register row naming it, its
// recorded content, and what the listing (and in the full check the hashing) found. One
// entry per name keeps a hundred thousand pictures at a few look-ups each.
struct NameEntry {
    bool hasRow = false;
    QString rowKey;
    bool hasContent = false;
    QString sha256;
    qint64 size = 0;
    qint64 writtenMs = -1;
    bool onDisk = false;
    ListedFile listed;
    bool hashed = false;
    FileContent found;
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
    NamedFile file;
    FileContent found;
};

struct RegisterContent {
    QHash<QString, NameEntry> names;
    QHash<QString, qint64> versionSizes;
    QHash<QString, QString> versionsHere; // versions recorded for this folder: hash -> file
    QSet<QString> seenChanged;            // files a workstation found changed when it opened them
};

bool readRegister(DbConnection& connection, RegisterContent& read, const QString& folder, DbError& error)
{
    // Picture rows only: a title link row (its key "chart.name" has no '^') names a picture
    // that its own picture row names too.
    return readRows(
               connection,
               QStringLiteral("select \"key\", tn3, code, picnm, picno from capture "
                              "where tn1 = 0 and \"key\" like '%^%'"),
               {},
               [&read](const DbRow& row) {
                   const QString file =
                       pictureFileName(int(row.integer(1)), row.text(2), row.text(3), int(row.integer(4)));
                   if (file.isEmpty())
                       return;
                   NameEntry& entry = read.names[file];
                   entry.hasRow = true;
                   entry.rowKey = row.text(0).trimmed();
               },
               error) &&
           readRows(
               connection, QStringLiteral("select file, sha256, size, written_utc from picture_content"), {},
               [&read](const DbRow& row) {
                   NameEntry& entry = read.names[row.text(0)];
                   entry.hasContent = true;
                   entry.sha256 = row.text(1);
                   entry.size = row.integer(2);
                   entry.writtenMs = msOfUtcText(row.text(3));
               },
               error) &&
           readRows(
               connection, QStringLiteral("select folder, sha256, size, file from picture_version"), {},
               [&](const DbRow& row) {
                   const QString sha256 = row.text(1);
                   read.versionSizes.insert(sha256, row.integer(2));
                   if (row.text(0) == folder)
                       read.versionsHere.insert(sha256, row.text(3));
               },
               error) &&
           readRows(
               connection, QStringLiteral("select distinct picture_key from picture_audit where action = ?"),
               {AuditAction::Mismatch}, [&read](const DbRow& row) { read.seenChanged.insert(row.text(0)); }, error);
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
    std::vector<EarlyHash> listed;
    const int directory = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QFuture<void> listing = QtConcurrent::run([&] {
        std::vector<NamedFile> files = listFolderInOrder(folder, !request.full);
        listed.reserve(files.size());
        for (NamedFile& file : files)
            listed.push_back({std::move(file), {}});
        if (!request.full)
            return;
        total += qint64(listed.size());
        QtConcurrent::blockingMap(listed, [&folder, directory, &progress](EarlyHash& file) {
            file.found = directory >= 0 ? contentOfFileIn(directory, file.file.name)
                                        : contentOfFile(folder + u'/' + file.file.name);
            progress();
        });
    });
    RegisterContent read;
    const bool readable = readRegister(*connection, read, folder, error);
    listing.waitForFinished();
    if (directory >= 0)
        ::close(directory);
    if (!readable) {
        report.error = QStringLiteral("the register cannot be read: %1").arg(error.text);
        return report;
    }
    QHash<QString, NameEntry>& names = read.names;
    names.reserve(names.size() + qsizetype(listed.size()) / 8);
    for (EarlyHash& file : listed) {
        NameEntry& entry = names[file.file.name];
        entry.onDisk = true;
        entry.listed = file.file.file;
        if (request.full) {
            // What the hashing found stands for the listing's look at the file.
            entry.hashed = true;
            entry.listed.size = file.found.exists() ? file.found.size : -1;
            entry.found = std::move(file.found);
        }
    }
    listed = {};
    const QString versions = PictureVersions::versionsFolder(folder);
    const QHash<QString, ListedFile> versionFiles = listFolder(versions, true);

    QStringList& findings = report.findings;
    QList<HashJob> toRecord;
    // What a file's bytes say about it, whether hashed with the listing or afterwards.
    const auto settle = [&findings, &toRecord](HashJob::Kind kind, const QString& name, const FileContent& found,
                                               const QString& expected, bool timeDiffers) {
        switch (kind) {
        case HashJob::Kind::Picture:
            if (found.sha256 != expected)
                findings << QStringLiteral("hash mismatch: %1").arg(name);
            else if (timeDiffers) // the same bytes written again: its time is brought up to date
                toRecord.append({kind, name, {}, {}, found});
            break;
        case HashJob::Kind::Version:
            if (found.sha256 != expected)
                findings << QStringLiteral("damaged version: %1 (its bytes no longer match)").arg(name);
            break;
        case HashJob::Kind::Unrecorded:
            toRecord.append({kind, name, {}, {}, found});
            break;
        }
    };
    QList<HashJob> jobs;
    // A file hashed with the listing is settled at once; any other is queued for hashing.
    const auto check = [&](HashJob::Kind kind, const QString& name, const NameEntry& entry) {
        const bool timeDiffers = entry.listed.writtenMs != entry.writtenMs;
        if (!entry.hashed) {
            jobs.append({kind, name, folder + u'/' + name, entry.sha256, {}, timeDiffers});
        } else if (!entry.found.exists()) {
            findings << QStringLiteral("unreadable: %1").arg(name);
        } else {
            // The listing did not look at the time: the hash's look at the file did.
            settle(kind, name, entry.found, entry.sha256,
                   kind == HashJob::Kind::Picture && entry.found.written.toMSecsSinceEpoch() != entry.writtenMs);
        }
    };
    for (auto named = names.cbegin(); named != names.cend(); ++named) {
        const QString& name = named.key();
        const NameEntry& entry = *named;
        if (entry.hasRow && !entry.onDisk)
            findings << QStringLiteral("missing file: %1 (row %2)").arg(name, entry.rowKey);
        if (!entry.hasContent) {
            if (!entry.onDisk)
                continue;
            // A patient photo has no register row; it is recorded the first time it is seen.
            if (entry.hasRow || name.endsWith(QLatin1String(".000")))
                check(HashJob::Kind::Unrecorded, name, entry);
            else
                findings << QStringLiteral("orphan file: %1").arg(name);
            continue;
        }
        if (name.contains(u'/'))
            continue; // a file outside the picture folder (a title folder's)
        if (!entry.onDisk) {
            if (!entry.hasRow)
                findings << QStringLiteral("missing file: %1").arg(name);
            continue;
        }
        if (entry.listed.size != entry.size) {
            if (entry.hashed && !entry.found.exists())
                findings << QStringLiteral("unreadable: %1").arg(name);
            else
                findings << QStringLiteral("size mismatch: %1 (register %2 bytes, file %3 bytes)")
                                .arg(name)
                                .arg(entry.size)
                                .arg(entry.listed.size);
        } else if (request.full || entry.listed.writtenMs != entry.writtenMs || read.seenChanged.contains(name)) {
            check(HashJob::Kind::Picture, name, entry);
        }
    }
    for (auto version = versionFiles.cbegin(); version != versionFiles.cend(); ++version) {
        const auto recorded = read.versionSizes.constFind(version.key());
        if (recorded != read.versionSizes.cend() && *recorded != version->size)
            findings << QStringLiteral("damaged version: %1 (%2 bytes, kept %3 bytes)")
                            .arg(version.key())
                            .arg(version->size)
                            .arg(*recorded);
        else if (request.full)
            jobs.append({HashJob::Kind::Version, version.key(), versions + u'/' + version.key(), version.key(), {}});
    }
    for (auto version = read.versionsHere.cbegin(); version != read.versionsHere.cend(); ++version)
        if (!versionFiles.contains(version.key()))
            findings << QStringLiteral("missing version: %1 (of %2)").arg(version.key(), version.value());

    // Hashing is the slow part: every core takes its share.
    total += jobs.size();
    QtConcurrent::blockingMap(jobs, [&progress](HashJob& job) {
        job.found = contentOfFile(job.path);
        progress();
    });
    for (const HashJob& job : std::as_const(jobs)) {
        if (!job.found.exists())
            findings << QStringLiteral("unreadable: %1").arg(job.path.mid(folder.size() + 1));
        else
            settle(job.kind, job.name, job.found, job.expected, job.timeDiffers);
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
    for (const QString& name : std::as_const(read.seenChanged))
        if (findings.contains(QStringLiteral("hash mismatch: %1").arg(name)) ||
            findings.filter(QStringLiteral("size mismatch: %1 (").arg(name)).size() > 0)
            findings << QStringLiteral("changed when opened: %1").arg(name);
    findings.sort();
    report.ran = true;
    return report;
}

} // namespace ortivue
