/*
 * Writes a clinic backup folder in a fixed order. It marks the folder incomplete, copies each
 * database with SQLite's online backup API, and mirrors the picture folder and its versions folder
 * incrementally against a manifest of size and modification time. It then verifies the copied
 * pictures against the copied register. Only when every step passes does it write BACKUP-COMPLETE
 * and remove the incomplete marker. Each file copy goes to a hidden temporary beside its target,
 * is synced, then renamed, so a final name never holds a half-written file.
 */
#include "history/ClinicBackup.h"

#include "history/FileContent.h"
#include "history/PictureVerify.h"
#include "history/PictureVersions.h"
#include "platform/db/DbEngine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSaveFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ortivue {

namespace {

// Present while a run is under way or after it failed. It is removed only as the very last step of
// a successful run.
const QString kIncomplete = QStringLiteral("BACKUP-INCOMPLETE");
// Each line holds key, size, modification time text and SHA-256, separated by tabs. Keys of the
// versions folder carry the ".versions/" prefix.
const QString kManifest = QStringLiteral("pictures.manifest");

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The leading dot makes mirrorFolder skip leftover temporaries. The random base-36 suffix keeps
// names apart, and the exclusive open fails rather than reuse an existing one.
QString temporaryBeside(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName()
           + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate64(), 0, 36);
}

bool syncAndRename(const QString& temporary, const QString& final, QString& error)
{
    const int handle = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
    // The temporary is reopened just to fsync it. errno is saved right away because close can
    // overwrite it.
    const bool synced = handle >= 0 && ::fsync(handle) == 0;
    const int syncError = errno;
    if (handle >= 0)
        ::close(handle);
    if (!synced || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(final).constData()) != 0) {
        // If the sync succeeded the failure came from rename, so the current errno is reported.
        // Otherwise the saved sync error is reported.
        error = QStringLiteral("cannot write %1: %2").arg(final, reason(synced ? errno : syncError));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// Copies a file whole and answers its hash; a target that fills up leaves no file behind.
bool copyFile(const QString& from, const QString& to, QString& sha256, QString& error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
        return false;
    }
    const QString temporary = temporaryBeside(to);
    // O_EXCL refuses to open a file that already exists, and 0640 sets the permissions of the new
    // copy.
    const int handle = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (handle < 0) {
        error = QStringLiteral("cannot write %1: %2").arg(to, reason(errno));
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 got = source.read(block.data(), block.size());
        if (got < 0) {
            error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
            ok = false;
            break;
        }
        if (got == 0)
            break;
        // The hash covers exactly the bytes read, so it matches the copy only when every write
        // below completes.
        hash.addData(QByteArrayView(block.constData(), got));
        for (qint64 done = 0; done < got;) {
            const ssize_t written = ::write(handle, block.constData() + done, size_t(got - done));
            // An interrupted write is retried with the same offset.
            if (written < 0 && errno == EINTR)
                continue;
            // A write that returns zero bytes is reported as a full disk.
            if (written <= 0) {
                error = QStringLiteral("cannot write %1: %2").arg(to, reason(written < 0 ? errno : ENOSPC));
                ok = false;
                break;
            }
            done += written;
        }
        if (!ok)
            break;
    }
    ::close(handle);
    // The temporary is removed on any read or write failure, leaving the target as it was.
    if (!ok) {
        QFile::remove(temporary);
        return false;
    }
    sha256 = QString::fromLatin1(hash.result().toHex());
    // The hash is filled in before the rename, so on a rename failure the caller gets the error,
    // and the hash goes unused.
    return syncAndRename(temporary, to, error);
}

bool backupDatabase(const QString& from, const QString& to, QString& error)
{
    const QString temporary = temporaryBeside(to);
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    int result = sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_open_v2(QFile::encodeName(temporary).constData(), &copy,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        // Waits up to 10 seconds for a locked source before a step returns busy.
        sqlite3_busy_timeout(source, 10000);
        if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main")) {
            do {
                // Copies 256 pages per step. Busy or locked steps sleep 20 ms and retry, and the
                // loop ends on SQLITE_DONE or any other error.
                result = sqlite3_backup_step(backup, 256);
                if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
                    sqlite3_sleep(20);
            } while (result == SQLITE_OK || result == SQLITE_BUSY || result == SQLITE_LOCKED);
            sqlite3_backup_finish(backup);
            // SQLITE_DONE is the one successful end, so it is turned into SQLITE_OK.
            result = result == SQLITE_DONE ? SQLITE_OK : result;
        } else {
            // A failed backup_init reports its error on the destination handle.
            result = sqlite3_errcode(copy);
        }
    }
    // The message is taken before the handles close. Closing a null handle does nothing, so the
    // early failures pass through safely.
    const QString text = QString::fromUtf8(sqlite3_errstr(result));
    sqlite3_close(copy);
    sqlite3_close(source);
    if (result != SQLITE_OK) {
        QFile::remove(temporary);
        error = QStringLiteral("cannot back up %1: %2").arg(from, text);
        return false;
    }
    return syncAndRename(temporary, to, error);
}

struct ManifestEntry {
    // Size and written are compared with the source file to decide whether it changed.
    qint64 size = 0;
    // Holds the file's modification time as UTC text.
    QString written;
    QString sha256;
};

// A missing or unreadable manifest yields an empty map, so every file is copied. Lines without
// exactly four fields are skipped.
QHash<QString, ManifestEntry> readManifest(const QString& path)
{
    QHash<QString, ManifestEntry> manifest;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return manifest;
    while (!file.atEnd()) {
        const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
        if (parts.size() == 4)
            manifest.insert(parts[0], ManifestEntry{parts[1].toLongLong(), parts[2], parts[3]});
    }
    return manifest;
}

bool writeManifest(const QString& path, const QHash<QString, ManifestEntry>& manifest, QString& error)
{
    // QSaveFile replaces the manifest whole on commit, or not at all.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    for (auto entry = manifest.cbegin(); entry != manifest.cend(); ++entry)
        file.write(QStringLiteral("%1\t%2\t%3\t%4\n")
                       .arg(entry.key())
                       .arg(entry->size)
                       .arg(entry->written, entry->sha256)
                       .toUtf8());
    if (!file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool makeFolder(const QString& folder, QString& error)
{
    if (QDir().mkpath(folder))
        return true;
    error = QStringLiteral("cannot make folder %1").arg(folder);
    return false;
}

// Copies the files of one folder that changed since the manifest was written, and removes
// copies whose original is gone (their bytes stay among the versions).
bool mirrorFolder(const QString& from, const QString& to, QHash<QString, ManifestEntry>& manifest,
                  const QString& prefix, BackupReport& report)
{
    // Copies files whose size or modification time differ from the manifest, or whose copy is
    // missing or has the wrong size. It then deletes copies whose source is gone and drops their
    // manifest keys.
    if (!makeFolder(to, report.error))
        return false;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    QSet<QString> present;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // Dot files are skipped, which also skips temporaries left by this code.
        if (name.startsWith(u'.'))
            continue;
        present.insert(name);
        const QString key = prefix + name;
        const QString written = utcText(entry.lastModified());
        const auto known = manifest.constFind(key);
        const QFileInfo copy(to + u'/' + name);
        // A file is skipped only if its size and time match the manifest and its copy exists with
        // that size. For example, a file rewritten at the same size but with a new time is copied
        // again.
        if (known != manifest.cend() && known->size == entry.size() && known->written == written && copy.exists()
            && copy.size() == entry.size()) {
            ++report.unchanged;
            continue;
        }
        QString sha;
        // Returns on the first failure. The manifest keeps the entries already added, so the
        // caller can still save them.
        if (!copyFile(entry.absoluteFilePath(), copy.absoluteFilePath(), sha, report.error))
            return false;
        manifest.insert(key, ManifestEntry{entry.size(), written, sha});
        ++report.copied;
    }
    const QFileInfoList copies = QDir(to).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& copy : copies) {
        if (copy.fileName().startsWith(u'.') || present.contains(copy.fileName()))
            continue;
        // Copies are removed only after every source file was handled.
        QFile::remove(copy.absoluteFilePath());
        manifest.remove(prefix + copy.fileName());
    }
    return true;
}

} // namespace

BackupReport backupClinic(DbEngine& engine, const BackupRequest& request)
{
    BackupReport report;
    const QString target = QFileInfo(request.target).absoluteFilePath();
    // An empty target leaves report.error empty and complete false.
    if (request.target.isEmpty() || !makeFolder(target, report.error))
        return report;
    const QString folder = QFileInfo(request.pictureFolder).absoluteFilePath();
    if (request.pictureFolder.isEmpty() || !QFileInfo(folder).isDir()) {
        report.error = QStringLiteral("picture folder '%1' is not there").arg(request.pictureFolder);
        return report;
    }
    QFile marker(target + u'/' + kIncomplete);
    if (!marker.open(QIODevice::WriteOnly)) {
        report.error = QStringLiteral("cannot write %1: %2").arg(marker.fileName(), marker.errorString());
        return report;
    }
    marker.write("This backup is not complete; do not restore from it.\n");
    marker.close();
    // Removed after the incomplete marker is written, so an interrupted run can never be mistaken
    // for a complete one.
    QFile::remove(target + QStringLiteral("/BACKUP-COMPLETE"));

    const QString databases = target + QStringLiteral("/databases");
    if (!makeFolder(databases, report.error))
        return report;
    QString registerCopy;
    // The register is matched by absolute path. The database copy that matches becomes the
    // register the verification checks against.
    const QString registerFile = QFileInfo(DbEngine::resolvedLocation(request.registerLocation)).absoluteFilePath();
    for (const QString& database : request.databases) {
        const QFileInfo source(database);
        const QString copy = databases + u'/' + source.fileName();
        if (!backupDatabase(source.absoluteFilePath(), copy, report.error))
            return report;
        if (source.absoluteFilePath() == registerFile)
            registerCopy = copy;
    }

    const QString pictures = target + QStringLiteral("/pictures");
    QHash<QString, ManifestEntry> manifest = readManifest(target + u'/' + kManifest);
    // The versions folder is mirrored only when the main folder succeeded. The prefix keeps its
    // keys apart from those of the main folder in the shared manifest.
    const bool copied = mirrorFolder(folder, pictures, manifest, {}, report)
                        && mirrorFolder(PictureVersions::versionsFolder(folder),
                                        PictureVersions::versionsFolder(pictures), manifest,
                                        QStringLiteral(".versions/"), report);
    // What was copied is remembered even when the target filled up, so the next run goes on.
    QString manifestError;
    // Written before the copy result is checked, so a failed run still saves progress. A copy
    // error takes priority over a manifest error.
    const bool remembered = writeManifest(target + u'/' + kManifest, manifest, manifestError);
    if (!copied)
        return report;
    if (!remembered) {
        report.error = manifestError;
        return report;
    }

    // A PostgreSQL register is dumped by pg_dump; the pictures are verified against the live one.
    VerifyRequest verify;
    // When the register was not among the copied databases, verification falls back to the live
    // register location.
    verify.registerLocation = registerCopy.isEmpty() ? request.registerLocation : registerCopy;
    verify.pictureFolder = pictures;
    verify.full = true;
    const VerifyReport verified = verifyPictures(engine, verify);
    if (!verified.ran) {
        report.error = QStringLiteral("the copy could not be verified: %1").arg(verified.error);
        return report;
    }
    report.findings = verified.findings;
    // Any finding stops the run with the marker still in place, and the findings are returned to
    // the caller.
    if (!report.findings.isEmpty()) {
        report.error = QStringLiteral("the copy does not match its register");
        return report;
    }
    QSaveFile complete(target + QStringLiteral("/BACKUP-COMPLETE"));
    // The complete marker holds the finish time and is committed whole.
    if (!complete.open(QIODevice::WriteOnly) || complete.write((utcNow() + u'\n').toUtf8()) < 0 || !complete.commit()) {
        report.error = QStringLiteral("cannot write %1").arg(complete.fileName());
        return report;
    }
    // The incomplete marker goes only after BACKUP-COMPLETE is safely written.
    QFile::remove(target + u'/' + kIncomplete);
    report.complete = true;
    return report;
}

} // namespace ortivue
