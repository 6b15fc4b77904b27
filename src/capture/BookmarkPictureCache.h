#pragma once

#include "platform/picture/Picture.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QStringList>

namespace ortivue {

// The bookmark window's pictures by file: each file is read and decoded once, at the size
// of a bookmark picture, while the window is open, so paging back and forth only shows
// what was read. Files not yet read are decoded together on all cores. A file that is
// missing or damaged gives an empty picture, and is not tried again either.
class BookmarkPictureCache {
public:
    BookmarkPictureCache(QSize viewSize, qint64 memoryLimit);

    // The pictures of `paths`, in order.
    QList<Picture> pictures(const QStringList& paths);
    void clear() { pictures_.clear(); }
    // How many files were read so far.
    int filesRead() const { return filesRead_; }

private:
    QSize viewSize_;
    qint64 memoryLimit_;
    QHash<QString, Picture> pictures_;
    int filesRead_ = 0;
};

} // namespace ortivue
