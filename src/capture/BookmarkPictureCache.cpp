#include "capture/BookmarkPictureCache.h"

#include "platform/picture/PreviewMaker.h"
#include "viewer/BoardPictureLoader.h"

#include <QDateTime>
#include <QFileInfo>

namespace ortivue {

BookmarkPictureCache::BookmarkPictureCache(QSize viewSize, qint64 memoryLimit)
    : viewSize_(viewSize)
    , memoryLimit_(memoryLimit)
    , previews_(std::make_unique<PreviewMaker>())
{
}

BookmarkPictureCache::~BookmarkPictureCache() = default;

void BookmarkPictureCache::waitForPreviews() const
{
    previews_->waitForDone();
}

BookmarkPictureCache::Stamp BookmarkPictureCache::stampOf(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    return {file.size(), file.lastModified().toMSecsSinceEpoch()};
}

QList<Picture> BookmarkPictureCache::pictures(const QStringList& paths)
{
    QStringList toRead;
    QList<Stamp> stamps;
    for (const QString& path : paths) {
        if (toRead.contains(path))
            continue;
        const Stamp now = stampOf(path);
        const auto known = entries_.constFind(path);
        if (known != entries_.cend() && known->stamp == now)
            continue;
        toRead << path;
        stamps << now;
    }
    if (!toRead.isEmpty()) {
        const QList<LoadedPicture> loaded = loadBoardPictures(toRead, viewSize_, memoryLimit_, previews_.get(),
                                                                PreviewDecode::ToHolder);
        for (int i = 0; i < toRead.size(); ++i)
            entries_.insert(toRead[i],
                            Entry{stamps[i], loaded.value(i).error == 0 ? loaded.value(i).picture : Picture()});
        filesRead_ += int(toRead.size());
    }
    QList<Picture> result;
    result.reserve(paths.size());
    for (const QString& path : paths)
        result << entries_.value(path).picture;
    return result;
}

} // namespace ortivue
