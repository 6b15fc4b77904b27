/*
 * Builds the folder dialog's drive list and finds the drive that holds a path. titleFolderDrives
 * works only on the lists it is given; mountedTitleFolderDrives supplies the mount points of the
 * ready volumes and the home folder.
 */
#include "viewer/TitleFolderDrives.h"

#include <QDir>
#include <QStorageInfo>

namespace ortivue {

namespace {

bool isRemovableMount(const QString& path)
{
    return path.startsWith(QStringLiteral("/media/")) || path.startsWith(QStringLiteral("/run/media/"));
}

bool contains(const QString& drive, const QString& path)
{
    // The added slash keeps "/media/usb" from claiming "/media/usb2/x".
    return path == drive || path.startsWith(drive.endsWith(u'/') ? drive : drive + u'/');
}

} // namespace

QStringList titleFolderDrives(const QStringList& mountPoints, const QString& home)
{
    QStringList drives;
    for (const QString& mount : mountPoints)
        if (isRemovableMount(mount) && !drives.contains(mount))
            drives << mount;
    // Only the removable mounts are sorted; home and root follow in that order.
    drives.sort();
    for (const QString& fixed : {home, QStringLiteral("/")})
        if (!fixed.isEmpty() && !drives.contains(fixed))
            drives << fixed;
    return drives;
}

QStringList mountedTitleFolderDrives()
{
    QStringList mounts;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            mounts << volume.rootPath();
    return titleFolderDrives(mounts, QDir::homePath());
}

QString driveOfPath(const QStringList& drives, const QString& path)
{
    // Starting from "/" means a drive must be longer than the root to win: with drives "/home/u"
    // and "/", path "/home/u/pics" gives "/home/u".
    QString best = QStringLiteral("/");
    for (const QString& drive : drives)
        if (contains(drive, path) && drive.size() > best.size())
            best = drive;
    return best;
}

} // namespace ortivue
