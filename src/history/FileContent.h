#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ortivue {

// What identifies the bytes of one file: their SHA-256 (lower-case hex), their size and the
// time the file was last written. An empty hash means there was no file.
struct FileContent {
    QString sha256;
    qint64 size = -1;
    QDateTime written;

    bool exists() const { return !sha256.isEmpty(); }
};

// The content of `path`, read once; an empty content when the file is missing or unreadable.
FileContent contentOfFile(const QString& path);
// The same for the file `name` of an open `directory` (a descriptor): the folder's path is
// not walked again for each of its files.
FileContent contentOfFileIn(int directory, const QString& name);
// The content of `path` when it holds exactly `bytes`, else an empty content. The file is
// compared byte for byte and only `bytes` are hashed, which costs half of hashing both. When
// `recorded` (what the register holds for the file) has the file's size and time of writing,
// its hash is taken as the quick --verify takes it, and nothing is hashed.
FileContent contentWhenFileHolds(const QString& path, const QByteArray& bytes, const FileContent& recorded = {});
// The hash of bytes held in memory.
QString sha256Of(const QByteArray& bytes);
// Times are stored as UTC text with milliseconds, so they sort as text on every backend.
QString utcText(const QDateTime& time);
QString utcNow();

} // namespace ortivue
