/*
 * Keeps copies of bookmarked pictures as numbered JPEG files in one temporary folder per process,
 * and removes such folders that ended processes of this host left behind, judging each only by the
 * owner tag in its name.
 */
#include "capture/BookmarkCopies.h"

#include "platform/picture/Picture.h"
#include "platform/files/ProcessOwnedName.h"
#include "platform/picture/PictureFile.h"

#include <QDir>
#include <QRegularExpression>

namespace ortivue {

namespace {
constexpr int kBestQuality = 2;
const QString kFolderPrefix = QStringLiteral("ortivue-bookmarks-");
} // namespace

BookmarkCopies::BookmarkCopies()
    : folder_(QDir(QDir::tempPath()).filePath(kFolderPrefix + processOwnerTag() + QStringLiteral("-XXXXXX")))
{
}

int BookmarkCopies::sweepLeftovers(const QString& temporaryFolder, const QDateTime& now)
{
    // Group 1 is the owner tag: a folder named prefix + pc1.4242-Xy9Z0q yields pc1.4242, while a
    // name off this pattern is never removed.
    static const QRegularExpression owned(
        QStringLiteral("^%1([A-Za-z0-9_-]+\\.[0-9]{1,10})-[A-Za-z0-9]{6}$").arg(kFolderPrefix));
    const QString thisHost = parseProcessOwnerTag(processOwnerTag())->host;
    int removed = 0;
    const QFileInfoList entries =
        QDir(temporaryFolder).entryInfoList({kFolderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = owned.match(entry.fileName());
        // Symbolic links are skipped, so no recursive removal starts from a link.
        if (!match.hasMatch() || entry.isSymLink())
            continue;
        const std::optional<ProcessOwner> owner = parseProcessOwnerTag(match.captured(1));
        if (!owner || owner->host != thisHost || !isLeftoverOfEndedProcess(owner, entry.lastModified(), now))
            continue;
        if (QDir(entry.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

QStringList BookmarkCopies::write(const QList<Picture>& pictures)
{
    QStringList paths;
    if (!folder_.isValid())
        return paths;
    for (const Picture& picture : pictures) {
        // The counter outlives each call, so a second batch after ten files starts at
        // bookmark11.jpg; a save that fails still uses up its number.
        const QString path = QDir(folder_.path()).filePath(QStringLiteral("bookmark%1.jpg").arg(++written_));
        if (savePictureJpeg(picture, path, kBestQuality) == 0)
            paths << path;
    }
    return paths;
}

} // namespace ortivue
