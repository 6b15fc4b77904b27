/*
 * Gives decoded pictures for a list of paths and rereads only files whose size or write time
 * changed. pictures() first picks the stale paths and starts one background read for them, then
 * runs the caller's work. It then walks the paths in order, storing each read result in entries_
 * as it is reached and reporting it through the arrival callback.
 */
#include "capture/BookmarkPictureCache.h"

#include "platform/picture/PreviewMaker.h"
#include "viewer/BoardPictureLoader.h"

#include <QDateTime>
#include <QFuture>
#include <QFileInfo>

namespace ortivue {

BookmarkPictureCache::BookmarkPictureCache(QSize viewSize, qint64 memoryLimit, std::function<QSize(QSize)> fittedSize)
    : viewSize_(viewSize)
    , memoryLimit_(memoryLimit)
    , fittedSize_(std::move(fittedSize))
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
    // A missing file stamps as -1, -1, so its empty entry matches on the next page and is not read
    // again.
    return {file.size(), file.lastModified().toMSecsSinceEpoch()};
}

QList<Picture> BookmarkPictureCache::pictures(const QStringList& paths, const std::function<void()>& whileReading,
                                              const Arrived& arrived)
{
    QStringList toRead;
    QList<Stamp> stamps;
    for (const QString& path : paths) {
        // A path listed twice is read once.
        if (toRead.contains(path))
            continue;
        const Stamp now = stampOf(path);
        const auto known = entries_.constFind(path);
        if (known != entries_.cend() && known->stamp == now)
            continue;
        toRead << path;
        stamps << now;
    }
    QFuture<LoadedPicture> reading;
    if (!toRead.isEmpty())
        reading = startBoardPictures(toRead, viewSize_, memoryLimit_, previews_.get(), PreviewDecode::ToHolder, fittedSize_);
    if (whileReading)
        whileReading();
    int taken = 0; // of toRead, in order: a page's files arrive in the order they are shown
    QList<Picture> result;
    result.reserve(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        const qsizetype read = toRead.indexOf(paths[i]);
        // Results are taken in order up to this path's own index, and taken counts those consumed,
        // so no result is fetched twice.
        for (; read >= 0 && taken <= read; ++taken) {
            const LoadedPicture loaded = reading.resultAt(taken); // waits for this one only
            entries_.insert(toRead[taken], Entry{stamps[taken], loaded.error == 0 ? loaded.picture : Picture()});
        }
        result << entries_.value(paths[i]).picture;
        if (!arrived)
            continue;
        const qsizetype next = i + 1 < paths.size() ? toRead.indexOf(paths[i + 1]) : -1;
        // nextAtHand holds when the next path needed no read or was taken already (an index below
        // taken, -1 included) or its background result is ready; for the last path it is false.
        arrived(i, result.last(), i + 1 < paths.size() && (next < taken || reading.isResultReadyAt(int(next))));
    }
    filesRead_ += int(toRead.size());
    return result;
}

} // namespace ortivue
