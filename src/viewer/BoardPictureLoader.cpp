#include "viewer/BoardPictureLoader.h"

#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/ShownView.h"

#include <QtConcurrent/QtConcurrentMap>

namespace ortivue {

namespace {

LoadedPicture loadOne(const QString& path, QSize viewSize, qint64 memoryLimit, PreviewMaker* previews,
                      PreviewDecode decode, const FittedViewSize& fittedSize)
{
    LoadedPicture loaded;
    if (path.isEmpty())
        loaded.error = PictureError::InvalidFilename;
    else if (viewSize.isValid())
        loaded = loadForHolder(path, viewSize, memoryLimit, previews, decode);
    else
        loaded.error = loadPictureFileWithLimit(path, loaded.picture, memoryLimit);
    if (loaded.error == 0 && fittedSize)
        prepareFittedView(loaded.picture, fittedSize(loaded.picture.size()));
    return loaded;
}

} // namespace

QList<LoadedPicture> loadBoardPictures(const QStringList& paths, QSize viewSize, qint64 memoryLimit,
                                       PreviewMaker* previews, PreviewDecode decode,
                                       const FittedViewSize& fittedSize)
{
    const auto load = [viewSize, memoryLimit, previews, decode, &fittedSize](const QString& path) {
        return loadOne(path, viewSize, memoryLimit, previews, decode, fittedSize);
    };
    if (paths.size() == 1)
        return {load(paths.first())};
    return QtConcurrent::blockingMapped<QList<LoadedPicture>>(paths, load);
}

QFuture<LoadedPicture> startBoardPictures(const QStringList& paths, QSize viewSize, qint64 memoryLimit,
                                          PreviewMaker* previews, PreviewDecode decode,
                                          const FittedViewSize& fittedSize)
{
    return QtConcurrent::mapped(paths, [viewSize, memoryLimit, previews, decode, fittedSize](const QString& path) {
        return loadOne(path, viewSize, memoryLimit, previews, decode, fittedSize);
    });
}

} // namespace ortivue
