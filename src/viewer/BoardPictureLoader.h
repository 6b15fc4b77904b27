#pragma once

#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"

#include <QList>
#include <QSize>
#include <QStringList>

namespace ortivue {

// The one place the board reads picture files. Several files are read at once on all
// cores; the results come back in the order of `paths`. An empty path (a name that
// would leave its folder) is an invalid file name. With a `viewSize` each file is decoded
// only as large as a holder of that size shows it; the picture keeps its file's bytes,
// so effects, the viewer and saving still get the full pixels. Previews a file lacks are
// made by `previews` where given; `decode` says how holders take stored previews.
QList<LoadedPicture> loadBoardPictures(const QStringList& paths, QSize viewSize = QSize(),
                                       qint64 memoryLimit = kDefaultPictureMemoryLimit,
                                       PreviewMaker* previews = nullptr, PreviewDecode decode = PreviewDecode::Whole);

} // namespace ortivue
