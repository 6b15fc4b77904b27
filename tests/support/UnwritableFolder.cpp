/*
 * Switches a folder between read-only and owner-writable, and adds chattr's immutable flag only
 * when running as root.
 */
#include "support/UnwritableFolder.h"

#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace ortivue::test {

bool makeUnwritable(const QString& folder)
{
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup))
        return false;
    if (::geteuid() != 0)
        return true;
    return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
}

void makeWritable(const QString& folder)
{
    // The immutable flag comes off first, because it blocks the permission change below.
    if (::geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace ortivue::test
