#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace ortivue {

// A file of a folder as the listing saw it.
struct ListedFile {
    qint64 size = -1;      // -1: not looked at
    qint64 writtenMs = -1; // time of writing, milliseconds since 1970 UTC; -1: not looked at
};

// The regular files of a folder by name, hidden ones left out, read straight from the
// directory. With `sizeAndTime` every file is looked at for its size and time of writing;
// without, only entries that do not say what they are (links, some file systems) are,
// which makes a listing of a hundred thousand pictures a matter of milliseconds.
QHash<QString, ListedFile> listFolder(const QString& folder, bool sizeAndTime);

struct NamedFile {
    QString name;
    ListedFile file;
};
// The same files in the directory's own order, for a caller that looks at each once.
std::vector<NamedFile> listFolderInOrder(const QString& folder, bool sizeAndTime);

// A time stored as utcText() ("2024-03-15T09:30:00.123Z") in milliseconds since 1970 UTC;
// -1 when the text is not of that form.
qint64 msOfUtcText(const QString& text);

} // namespace ortivue
