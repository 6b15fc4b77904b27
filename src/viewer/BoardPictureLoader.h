#pragma once

#include "platform/picture/Picture.h"

#include <QList>
#include <QStringList>

namespace ortivue {

// A picture file as the comparison board reads it: the picture, or why it did not load.
struct LoadedPicture {
    int error = 0; // 0, or a DecodeError() number
    Picture picture;
};

// The one place the board reads picture files. Several files are read at once on all
// cores; the results come back in the order of `paths`. An empty path (a name that
// would leave its folder) is an invalid file name.
QList<LoadedPicture> loadBoardPictures(const QStringList& paths);

} // namespace ortivue
