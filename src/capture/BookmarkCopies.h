#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace ortivue {

class Picture;

// The files of pictures added to the bookmark window from the capture window's slots.
// Each picture gets a file of its own in a private folder of the process, so a later
// addition never replaces the pictures of an earlier one; the folder goes with the object
// at the end of the program. The folder's name carries the host and the process, so that
// a folder a crashed process left behind is known as such at the next start.
class BookmarkCopies {
public:
    BookmarkCopies();

    // Removes the bookmark folders in `temporaryFolder` that processes of this host left
    // behind and that are no longer running; never one of a running process, nor one whose
    // name does not say whose it is. The count removed.
    static int sweepLeftovers(const QString& temporaryFolder, const QDateTime& now);

    // Writes each picture as a JPEG file of best quality; the paths written, in order. A
    // picture that cannot be written is left out.
    QStringList write(const QList<Picture>& pictures);
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    int written_ = 0;
};

} // namespace ortivue
