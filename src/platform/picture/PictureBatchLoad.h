#pragma once

#include "platform/picture/Picture.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PictureSizeCheck.h"
#include "platform/picture/PreviewMaker.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <functional>

namespace ortivue {

// One file of a batch as it came out of loading: the picture, or why it did not load.
struct LoadedPicture {
    Picture picture;
    int error = 0;
    QString problem; // a DICOM file's own reason, naming the file, when it failed
};

// One picture for a list's holder of `viewSize` device pixels (a board slot, a bookmark,
// a list's preview box): its stored preview where that shows the holder sharply, else a
// DCT-scaled decode, whose preview is then made in the background, by `previews` where
// given (which tells of a folder that cannot take it). Safe on any thread.
LoadedPicture loadForHolder(const QString& path, QSize viewSize, qint64 memoryLimit = kDefaultPictureMemoryLimit,
                            PreviewMaker* previews = nullptr, PreviewDecode decode = PreviewDecode::Whole);

// Makes the stored preview of `picture`, just written to `path` (its content hash `sha256`
// where known), from the pixels it holds, off the caller's thread.
void makePreviewOfWrittenPicture(const QString& path, const Picture& picture, const QByteArray& sha256 = {});

// Loads a batch of picture files (a visit, the viewer's pictures) on all cores; libjpeg
// decoders are per thread. Each picture comes with its stored preview where that shows its
// holder sharply, and is otherwise decoded at the size its holder shows it (and its
// preview made in the background). Each is handed over on the thread that started the
// batch as soon as it is ready.
class PictureBatchLoad : public QObject {
    Q_OBJECT
public:
    // The size a file's holder shows it at, from the picture's own size. Called on the
    // loading threads.
    using ViewSizeFor = std::function<QSize(int index, QSize pictureSize)>;

    explicit PictureBatchLoad(QObject* parent = nullptr);
    // Waits for decodes already running; what they load is dropped.
    ~PictureBatchLoad() override;

    // Starts loading `paths`, each refused above `memoryLimit` (the workstation's
    // pictureMemoryLimit()); a batch still running is dropped first.
    void start(const QStringList& paths, QSize viewSize, qint64 memoryLimit = kDefaultPictureMemoryLimit);
    void start(const QStringList& paths, const ViewSizeFor& viewSizeFor,
               qint64 memoryLimit = kDefaultPictureMemoryLimit);
    // Drops the running batch: nothing more of it is handed over.
    void cancel();
    // Waits for the running batch and hands over all that is left, now.
    void finishNow();
    bool isRunning() const { return pending_ > 0; }

    // Loads `paths` on all cores and returns when all are loaded, in the order given.
    static QList<LoadedPicture> loadAll(const QStringList& paths, qint64 memoryLimit, const ViewSizeFor& viewSizeFor);
    // Makes the view-sized decodes of pictures about to be shown at `sizes`, on all cores;
    // pictures that have theirs already cost nothing.
    static void prepareViews(const QList<Picture>& pictures, const QList<QSize>& sizes);
    // Waits for the background decodes and preview writes too (tests and benchmarks).
    void waitForBackground();

signals:
    void loaded(int index, const ortivue::LoadedPicture& result);
    void finished();
    // Once per folder: its previews cannot be stored, so its pictures are decoded each time.
    void previewsUnavailable(const QString& folder);

private:
    void deliver(int generation, int index, const LoadedPicture& result);

    QThreadPool pool_;
    PreviewMaker* previews_;
    int generation_ = 0;
    int pending_ = 0;
};

} // namespace ortivue
Q_DECLARE_METATYPE(ortivue::LoadedPicture)
