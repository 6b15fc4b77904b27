#include "history/PictureOriginals.h"

#include "history/FileContent.h"
#include "history/HistoryRecords.h"
#include "history/PictureVersions.h"
#include "platform/db/DbBoundMarks.h"
#include "platform/db/DbConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

namespace ortivue {

namespace PictureOriginals {

QString keptPath(const QString& pictureFolder, const QString& sha256)
{
    return PictureVersions::versionPath(pictureFolder, sha256);
}

bool keep(const QString& pictureFolder, const QByteArray& bytes, QString& sha256, QString& problem)
{
    sha256 = sha256Of(bytes);
    const QString target = keptPath(pictureFolder, sha256);
    if (QFileInfo(target).size() == bytes.size())
        return true; // the same bytes were kept before
    if (!QDir().mkpath(PictureVersions::versionsFolder(pictureFolder))) {
        problem = QStringLiteral("'%1' 폴더를 만들 수 없습니다.").arg(PictureVersions::versionsFolder(pictureFolder));
        return false;
    }
    // Named by its content: a write that races another of the same bytes leaves the same file.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        problem = QStringLiteral("'%1' 폴더에 쓸 수 없습니다.").arg(PictureVersions::versionsFolder(pictureFolder));
        return false;
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    return true;
}

bool record(DbConnection& connection, const QString& pictureFolder, const QString& file, const QString& sha256,
            DbError& error)
{
    const QString path = keptPath(pictureFolder, sha256);
    const FileContent content{sha256, QFileInfo(path).size(), QFileInfo(path).lastModified().toUTC()};
    // Known to verify and backup as kept bytes, under a name of its own: it is not an earlier
    // version of the JPEG, and the history window must never offer to restore it over one.
    return HistoryRecords::recordVersion(connection, QFileInfo(pictureFolder).absoluteFilePath(), content,
                                         file + QStringLiteral(".dcm"), error) &&
           connection.exec(QStringLiteral("delete from picture_original where file = ?"), {file}, error) &&
           connection.exec(QStringLiteral("insert into picture_original (file, sha256, kind, kept_utc) "
                                          "values (?, ?, 'dicom', ?)"),
                           {file, sha256, utcNow()}, error);
}

QHash<QString, QString> recorded(DbConnection& connection, const QStringList& files, DbError& error)
{
    QHash<QString, QString> found;
    if (files.isEmpty())
        return found;
    QVariantList values;
    for (const QString& file : files) {
        values << file;
    }
    QSqlQuery query;
    if (!connection.exec(query,
                         QStringLiteral("select file, sha256 from picture_original where file in (%1)")
                             .arg(boundMarks(values.size())),
                         values, error))
        return found;
    while (query.next())
        found.insert(query.value(0).toString(), query.value(1).toString());
    return found;
}

} // namespace PictureOriginals

} // namespace ortivue
