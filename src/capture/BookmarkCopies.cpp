#include "capture/BookmarkCopies.h"

#include "platform/picture/Picture.h"
#include "platform/picture/PictureFile.h"

#include <QDir>

namespace ortivue {

namespace {
constexpr int kBestQuality = 2;
}

BookmarkCopies::BookmarkCopies()
    : folder_(QDir(QDir::tempPath()).filePath(QStringLiteral("ortivue-bookmarks-XXXXXX")))
{
}

QStringList BookmarkCopies::write(const QList<Picture>& pictures)
{
    QStringList paths;
    if (!folder_.isValid())
        return paths;
    for (const Picture& picture : pictures) {
        const QString path = QDir(folder_.path()).filePath(QStringLiteral("bookmark%1.jpg").arg(++written_));
        if (savePictureJpeg(picture, path, kBestQuality) == 0)
            paths << path;
    }
    return paths;
}

} // namespace ortivue
