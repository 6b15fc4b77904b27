/*
 * Finds what an interrupted filing left in the picture folder. Temporaries are recognised by name
 * and deleted only when the owner they carry is judged ended. Finished picture files are checked
 * against the register rows, and those without a row are written to a list in the data folder.
 * tidyAtStartUp runs the sweep first and the register comparison second.
 */
#include "capture/FilingLeftovers.h"

#include "platform/db/DbErrorMessage.h"
#include "capture/PictureFiler.h"
#include "platform/db/DbEngine.h"
#include "records/PictureFileName.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTextStream>

namespace ortivue::FilingLeftovers {

namespace {

const QString kListName = QStringLiteral("unregistered-pictures.txt");

} // namespace

bool isFilingTemporary(const QString& fileName)
{
    // The filer's own ".filing-<owner>.<id>.part", and the pending file every picture is
    // written to before its rename: "." name "." owner "." random ".part". Names without an
    // owner come from earlier versions.
    static const QRegularExpression names(
        QStringLiteral("^(\\.filing-[^/]+\\.part|\\..+\\.[0-9a-z]{1,13}\\.part)$"));
    return names.match(fileName).hasMatch();
}

std::optional<ProcessOwner> temporaryOwner(const QString& fileName)
{
    // Group 2 is the owner tag: letters, digits, '_' or '-', a point and up to ten digits. A name
    // without such a tag does not match and yields nothing.
    static const QRegularExpression owned(
        QStringLiteral("^\\.(filing-|.+\\.)([A-Za-z0-9_-]+\\.[0-9]{1,10})\\.[0-9a-z]{1,13}\\.part$"));
    const QRegularExpressionMatch match = owned.match(fileName);
    return match.hasMatch() ? parseProcessOwnerTag(match.captured(2)) : std::nullopt;
}

int sweepTemporaries(const QString& pictureFolder, const QDateTime& now)
{
    if (pictureFolder.isEmpty())
        return 0;
    int removed = 0;
    // Hidden is needed because every temporary name starts with a point.
    const QFileInfoList entries = QDir(pictureFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // isLeftoverOfEndedProcess judges from the owner, or its absence, the file's modification
        // time and now; files it keeps are left alone.
        if (!isFilingTemporary(entry.fileName())
            || !isLeftoverOfEndedProcess(temporaryOwner(entry.fileName()), entry.lastModified(), now))
            continue;
        // A file that cannot be removed is simply not counted.
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

bool unregisteredPictures(DbEngine& engine, const QString& registerLocation, const QString& pictureFolder,
                          QStringList& files, QString& error)
{
    files.clear();
    DbError dbError;
    auto connection = engine.open(registerLocation, DbAccess::ReadOnly, DbTables::Register, dbError);
    QSqlQuery query;
    if (!connection ||
        !connection->exec(query, QStringLiteral("select tn3, code, picnm, picno from capture where tn1 = 0"), {},
                          dbError)) {
        error = dbErrorMessage(dbError);
        return false;
    }
    QSet<QString> named;
    // Each row's four columns are rebuilt into the file name pictureFileName gives, so it can be
    // compared with the folder's entries.
    while (query.next())
        named.insert(pictureFileName(query.value(0).toInt(), query.value(1).toString().trimmed(),
                                     query.value(2).toString().trimmed(), query.value(3).toInt()));
    // A filed name has no leading point and ends with a point and 9 or 10 digits, as
    // "abc.123456789"; temporaries, which start with a point, never match.
    static const QRegularExpression filedName(QStringLiteral("^[^.].*\\.[0-9]{9,10}$"));
    // Sorting by name here is what makes the returned list sorted.
    const QStringList entries = QDir(pictureFolder).entryList(QDir::Files, QDir::Name);
    for (const QString& entry : entries)
        if (filedName.match(entry).hasMatch() && !named.contains(entry))
            files << entry;
    return true;
}

void tidyAtStartUp(Workstation& workstation, const QDateTime& now)
{
    const FilingPlaces places = FilingPlaces::of(workstation);
    // Without an existing picture folder there is nothing to tidy, and the register is not opened.
    if (places.pictureFolder.isEmpty() || !QDir(places.pictureFolder).exists())
        return;
    sweepTemporaries(places.pictureFolder, now);
    QStringList files;
    QString error;
    if (!unregisteredPictures(workstation.db(), places.registerLocation, places.pictureFolder, files, error))
        return; // the register's own error is reported where it is used
    const QString listPath = workstation.dataFile(kListName);
    // An empty result removes any earlier list so it does not go stale.
    if (files.isEmpty()) {
        QFile::remove(listPath);
        return;
    }
    QFile list(listPath);
    // If the list cannot be written, start-up goes on without it.
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&list);
    out << QStringLiteral("# 화상정보에 없는 화상 파일 (%1): 확인 후 다시 저장하거나 지우세요.\n")
               .arg(QDir::toNativeSeparators(places.pictureFolder));
    for (const QString& file : std::as_const(files))
        out << file << '\n';
}

} // namespace ortivue::FilingLeftovers
