/*
 * Loads a board's pictures, each either fitted to a view size or whole under a memory limit, in
 * parallel when there is more than one.
 */
#include "viewer/BoardPictureLoader.h"

#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"

#include <QtConcurrent/QtConcurrentMap>

namespace ortivue {

namespace {

LoadedPicture loadOne(const QString& path, QSize viewSize, qint64 memoryLimit, PreviewMaker* previews,
                      PreviewDecode decode)
{
    LoadedPicture loaded;
    // An empty path yields an InvalidFilename error without any load attempt, and an invalid view
    // size means a full decode.
    if (path.isEmpty())
        loaded.error = PictureError::InvalidFilename;
    else if (viewSize.isValid())
        loaded = loadForHolder(path, viewSize, memoryLimit, previews, decode);
    else
        loaded.error = loadPictureFileWithLimit(path, loaded.picture, memoryLimit);
    return loaded;
}

} // namespace

QList<LoadedPicture> loadBoardPictures(const QStringList& paths, QSize viewSize, qint64 memoryLimit,
                                       PreviewMaker* previews, PreviewDecode decode)
{
    const auto load = [viewSize, memoryLimit, previews, decode](const QString& path) {
        return loadOne(path, viewSize, memoryLimit, previews, decode);
    };
    // A single picture is loaded on the calling thread. More are spread by blockingMapped, which
    // waits for all of them and keeps the order of paths.
    if (paths.size() == 1)
        return {load(paths.first())};
    return QtConcurrent::blockingMapped<QList<LoadedPicture>>(paths, load);
}

} // namespace ortivue
