#include "viewer/BoardPictureLoader.h"

#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"

#include <QtConcurrent/QtConcurrentMap>

namespace ortivue {

namespace {

LoadedPicture loadOne(const QString& path)
{
    LoadedPicture loaded;
    loaded.error = path.isEmpty() ? PictureError::InvalidFilename : loadPictureFile(path, loaded.picture);
    return loaded;
}

} // namespace

QList<LoadedPicture> loadBoardPictures(const QStringList& paths)
{
    if (paths.size() == 1)
        return {loadOne(paths.first())};
    return QtConcurrent::blockingMapped<QList<LoadedPicture>>(paths, loadOne);
}

} // namespace ortivue
