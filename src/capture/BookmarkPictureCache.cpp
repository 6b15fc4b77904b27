#include "capture/BookmarkPictureCache.h"

#include "viewer/BoardPictureLoader.h"

namespace ortivue {

BookmarkPictureCache::BookmarkPictureCache(QSize viewSize, qint64 memoryLimit)
    : viewSize_(viewSize)
    , memoryLimit_(memoryLimit)
{
}

QList<Picture> BookmarkPictureCache::pictures(const QStringList& paths)
{
    QStringList unread;
    for (const QString& path : paths)
        if (!pictures_.contains(path) && !unread.contains(path))
            unread << path;
    if (!unread.isEmpty()) {
        const QList<LoadedPicture> loaded = loadBoardPictures(unread, viewSize_, memoryLimit_);
        for (int i = 0; i < unread.size(); ++i)
            pictures_.insert(unread[i], loaded.value(i).error == 0 ? loaded.value(i).picture : Picture());
        filesRead_ += int(unread.size());
    }
    QList<Picture> result;
    result.reserve(paths.size());
    for (const QString& path : paths)
        result << pictures_.value(path);
    return result;
}

} // namespace ortivue
