#pragma once

#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"

#include <QFuture>
#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>

namespace ortivue {

// The device size a holder scales a whole picture of `pictureSize` to.
using FittedViewSize = std::function<QSize(QSize pictureSize)>;

// The one place the board reads picture files. Several files are read at once on all
// cores; the results come back in the order of `paths`. An empty path (a name that
// would leave its folder) is an invalid file name. With a `viewSize` each file is decoded
// only as large as a holder of that size shows it; the picture keeps its file's bytes,
// so effects, the viewer and saving still get the full pixels. Previews a file lacks are
// made by `previews` where given; `decode` says how much of a stored preview is decoded.
// With a `fittedSize`, each picture's view at the size its slot shows it is made too, on
// the loading threads, so that the slot's first paint only copies it.
QList<LoadedPicture> loadBoardPictures(const QStringList& paths, QSize viewSize = QSize(),
                                       qint64 memoryLimit = kDefaultPictureMemoryLimit,
                                       PreviewMaker* previews = nullptr,
                                       PreviewDecode decode = PreviewDecode::Whole,
                                       const FittedViewSize& fittedSize = {});
// The same started on all cores and left running: the caller does other work meanwhile and
// takes the results (in the order of `paths`) from the future.
QFuture<LoadedPicture> startBoardPictures(const QStringList& paths, QSize viewSize, qint64 memoryLimit,
                                          PreviewMaker* previews, PreviewDecode decode,
                                          const FittedViewSize& fittedSize);

} // namespace ortivue
