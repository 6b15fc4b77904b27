#pragma once

#include <QString>
#include <QStringList>

namespace ortivue {

// The "drives" of the folder dialog: removable media first (mounted under /media or
// /run/media), then the home folder and the root, each once.
QStringList titleFolderDrives(const QStringList& mountPoints, const QString& home);
// The mounted volumes of this machine, in that order.
QStringList mountedTitleFolderDrives();
// The drive that holds `path`: the longest drive that is a parent of it, else the root.
QString driveOfPath(const QStringList& drives, const QString& path);

} // namespace ortivue
