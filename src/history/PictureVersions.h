#pragma once

#include "history/FileContent.h"
#include "platform/files/ProcessOwnedName.h"

#include <QString>

#include <optional>

namespace ortivue {

// The earlier versions of the pictures of one folder and its recycle area, both hidden
// folders inside it. A version is a file named by the SHA-256 of its bytes: written under a
// temporary name, synced, given its name only if no file has it, and made read-only, so a
// kept version is never changed afterwards and the same bytes are kept only once.
namespace PictureVersions {

QString versionsFolder(const QString& pictureFolder);
QString recycleFolder(const QString& pictureFolder);
QString versionPath(const QString& pictureFolder, const QString& sha256);

// Keeps the present bytes of `path` as a version in the versions folder beside it. A missing
// file has nothing to keep: true, with an empty `kept`. False with `problem` (Korean) when
// the version cannot be written; the file is then untouched.
bool keep(const QString& path, FileContent& kept, QString& problem);

// Moves `path` into the recycle area beside it under a name that no other recycled file has.
bool recycle(const QString& path, QString& recycledPath, QString& problem);
// What the name of a recycled file tells: the name it had, when it was recycled and which
// process moved it. Nothing for names made otherwise (by earlier builds).
struct RecycledName {
    QString original;
    QDateTime recycledAt;
    ProcessOwner owner;
};
std::optional<RecycledName> parseRecycledName(const QString& fileName);

// Gives a recycled file its name back, when the change that recycled it was not recorded.
bool putBack(const QString& recycledPath, const QString& path);

} // namespace PictureVersions

} // namespace ortivue
