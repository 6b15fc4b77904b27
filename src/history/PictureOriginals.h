#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace ortivue {

class DbConnection;
struct DbError;

// Originals kept beside filed pictures that came with more than a JPEG holds: the DICOM file
// of an X-ray opened into a slot. The file's bytes go into the picture folder's store of
// kept versions (named by their SHA-256, never changed afterwards, verified and backed up
// with the versions); the register links each filed picture to its original.
namespace PictureOriginals {

// Keeps a file's `bytes`, as they were read for the picture, in the store of `pictureFolder`;
// `sha256` names them.
bool keep(const QString& pictureFolder, const QByteArray& bytes, QString& sha256, QString& problem);
// The kept original's path.
QString keptPath(const QString& pictureFolder, const QString& sha256);

// Links the filed picture `file` (its name in the register) to a kept original, inside the
// filing's transaction; the store's row is written too so verify and backup know the bytes.
bool record(DbConnection& connection, const QString& pictureFolder, const QString& file, const QString& sha256,
            DbError& error);
// The kept originals of filed pictures, by file name; files without one are left out.
QHash<QString, QString> recorded(DbConnection& connection, const QStringList& files, DbError& error);

} // namespace PictureOriginals

} // namespace ortivue
