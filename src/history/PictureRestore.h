#pragma once

#include <QString>

namespace ortivue {

class PictureHistory;

// Bringing back what the history kept: an earlier version of a picture, written over the
// picture through the history like any other change (so the bytes it replaces are kept in
// turn), or a deleted picture from the recycle area together with its register rows. Each
// restore writes one audit line in the transaction that changes the rows.
class PictureRestore {
public:
    explicit PictureRestore(PictureHistory& history);

    // Writes the version `sha256` kept beside `path` over `path`. False with a Korean
    // `problem` when nothing was written; true with a `problem` when the picture is back
    // but its history could not be recorded.
    bool restoreVersion(const QString& path, const QString& sha256, const QString& chartNo, QString& problem);

    // Gives the recycled file `recycledFile` (as its recycled row names it) its name back and
    // puts its register rows back. Refused, with a Korean `problem`, when a file of that name
    // or a row of that key exists now.
    bool restoreRecycled(const QString& recycledFile, QString& problem);

private:
    PictureHistory& history_;
};

} // namespace ortivue
