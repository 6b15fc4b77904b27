#pragma once

#include <QByteArray>
#include <QString>

namespace ortivue {

// Reads a file that a hand-made document names (a picture beside a sheet): only a
// regular file, opened without following a symbolic link in its last name and without
// waiting on a FIFO, so a link cannot reach another file and a pipe cannot hang the read.
// A file larger than `maxBytes` is refused unread. Returns an empty text, or the fault
// in Korean (the caller names the file).
// `LastLink::Followed` is for a file the user named himself: a link he gave is his choice, but
// a FIFO or device still is not read.
enum class LastLink { Refused, Followed };
QString readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, LastLink link = LastLink::Refused);

} // namespace ortivue
