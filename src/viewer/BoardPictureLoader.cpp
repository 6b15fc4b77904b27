#include "viewer/BoardPictureLoader.h"

#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"

#include <QtConcurrent/QtConcurrentMap>

namespace ortivue {

namespace {

LoadedPicture loadOne(const QString& path, QSize viewSize)
{
    LoadedPicture loaded;
    if (path.isEmpty())
        loaded.error = PictureError::InvalidFilename;
    else if (viewSize.isValid())
        loaded.error = loadPictureForView(path, loaded.picture, viewSize);
    else
        loaded.error = loadPictureFile(path, loaded.picture);
    return loaded;
}

} // namespace

QList<LoadedPicture> loadBoardPictures(const QStringList& paths, QSize viewSize)
{
    const auto load = [viewSize](const QString& path) { return loadOne(path, viewSize); };
    if (paths.size() == 1)
        return {load(paths.first())};
    return QtConcurrent::blockingMapped<QList<LoadedPicture>>(paths, load);
}

} // namespace ortivue
