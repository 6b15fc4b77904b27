#include "platform/picture/PictureBatchLoad.h"

#include "platform/picture/PictureFile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <new>

namespace ortivue {

namespace {

LoadedPicture loadOne(const QString& path, int index, const PictureBatchLoad::ViewSizeFor& viewSizeFor,
                      qint64 memoryLimit, ListLoadNote& note, PreviewDecode decode = PreviewDecode::Whole)
{
    LoadedPicture result;
    const auto viewSizeForPicture = [&](QSize pictureSize) {
        return viewSizeFor ? viewSizeFor(index, pictureSize) : QSize(1, 1);
    };
    result.error =
        loadPictureForList(path, result.picture, viewSizeForPicture, result.problem, memoryLimit, note, decode);
    return result;
}

// Makes a picture's view ahead of its first paint. Memory running out leaves the view to be
// made when it is painted, instead of ending the worker thread and the program with it.
void prepareView(const Picture& picture, QSize size)
{
    try {
        picture.viewImage(size);
    } catch (const std::bad_alloc&) {
    }
}

// The caller waits for its pictures, not for their previews.
void makePreviewLater(const QString& path, const ListLoadNote& note, const LoadedPicture& loaded)
{
    if (loaded.error == 0 && note.previewWanted)
        QThreadPool::globalInstance()->start(
            [path, note, picture = loaded.picture] { makePreview(path, note, picture); });
}

} // namespace

void makePreviewOfWrittenPicture(const QString& path, const Picture& picture, const QByteArray& sha256)
{
    ListLoadNote note;
    note.stamp = stampOfFile(path);
    if (picture.holdsPicture() && wantsPreview(picture.size()) && note.stamp.isValid())
        QThreadPool::globalInstance()->start(
            [path, note, picture, sha256] { makePreview(path, note, picture, sha256); });
}

LoadedPicture loadForHolder(const QString& path, QSize viewSize, qint64 memoryLimit, PreviewMaker* previews,
                            PreviewDecode decode)
{
    ListLoadNote note;
    const LoadedPicture loaded = loadOne(
        path, 0, [viewSize](int, QSize) { return viewSize; }, memoryLimit, note, decode);
    if (previews && loaded.error == 0 && note.previewWanted)
        previews->make(path, note, loaded.picture);
    else if (!previews)
        makePreviewLater(path, note, loaded);
    return loaded;
}

PictureBatchLoad::PictureBatchLoad(QObject* parent)
    : QObject(parent)
    , previews_(new PreviewMaker(this))
{
    pool_.setMaxThreadCount(QThread::idealThreadCount());
    connect(previews_, &PreviewMaker::previewsUnavailable, this, &PictureBatchLoad::previewsUnavailable);
}

PictureBatchLoad::~PictureBatchLoad()
{
    cancel();
    pool_.waitForDone();
    previews_->waitForDone();
}

void PictureBatchLoad::start(const QStringList& paths, QSize viewSize, qint64 memoryLimit)
{
    start(
        paths, [viewSize](int, QSize) { return viewSize; }, memoryLimit);
}

void PictureBatchLoad::start(const QStringList& paths, const ViewSizeFor& viewSizeFor, qint64 memoryLimit)
{
    cancel();
    const int generation = generation_;
    pending_ = int(paths.size());
    // The first picture decodes with one core fewer at work beside it, then all join in:
    // on two cores, or two threads of one core, two decodes side by side each take far
    // longer than one alone, and the first holder is what the user waits to see.
    const int cores = QThread::idealThreadCount();
    pool_.setMaxThreadCount(std::max(1, cores - 1));
    for (int index = 0; index < paths.size(); ++index) {
        const QString path = paths[index];
        pool_.start([this, generation, index, path, viewSizeFor, memoryLimit, cores] {
            ListLoadNote note;
            const LoadedPicture result = loadOne(path, index, viewSizeFor, memoryLimit, note);
            if (index == 0)
                pool_.setMaxThreadCount(cores); // the pool outlives its tasks
            // The preview is queued before the picture is delivered: once the batch is
            // finished, waitForBackground() covers every preview it asked for.
            if (result.error == 0 && note.previewWanted)
                previews_->make(path, note, result.picture);
            QMetaObject::invokeMethod(
                this, [this, generation, index, result] { deliver(generation, index, result); }, Qt::QueuedConnection);
        });
    }
    if (pending_ == 0)
        emit finished();
}

void PictureBatchLoad::cancel()
{
    ++generation_;
    pending_ = 0;
    pool_.clear(); // decodes not yet started never start
    previews_->cancel();
}

void PictureBatchLoad::waitForBackground()
{
    previews_->waitForDone();
}

void PictureBatchLoad::finishNow()
{
    if (!isRunning())
        return;
    pool_.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void PictureBatchLoad::deliver(int generation, int index, const LoadedPicture& result)
{
    if (generation != generation_ || pending_ == 0)
        return;
    --pending_;
    emit loaded(index, result);
    if (pending_ == 0)
        emit finished();
}

QList<LoadedPicture> PictureBatchLoad::loadAll(const QStringList& paths, qint64 memoryLimit,
                                               const ViewSizeFor& viewSizeFor)
{
    QList<LoadedPicture> results(paths.size());
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    for (int index = 0; index < paths.size(); ++index)
        pool.start([&results, &paths, index, &viewSizeFor, memoryLimit] {
            ListLoadNote note;
            results[index] = loadOne(paths[index], index, viewSizeFor, memoryLimit, note);
            makePreviewLater(paths[index], note, results[index]);
        });
    pool.waitForDone();
    return results;
}

void PictureBatchLoad::prepareViews(const QList<Picture>& pictures, const QList<QSize>& sizes)
{
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    for (int index = 0; index < pictures.size() && index < sizes.size(); ++index)
        if (pictures[index].isCompressed())
            pool.start([&pictures, &sizes, index] { prepareView(pictures[index], sizes[index]); });
    pool.waitForDone();
}

} // namespace ortivue
