#pragma once

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace ortivue {

class Picture;

// The files of pictures added to the bookmark window from the capture window's slots.
// Each picture gets a file of its own in a private folder of the process, so a later
// addition never replaces the pictures of an earlier one; the folder goes with the object
// at the end of the program.
class BookmarkCopies {
public:
    BookmarkCopies();

    // Writes each picture as a JPEG file of best quality; the paths written, in order. A
    // picture that cannot be written is left out.
    QStringList write(const QList<Picture>& pictures);
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    int written_ = 0;
};

} // namespace ortivue
