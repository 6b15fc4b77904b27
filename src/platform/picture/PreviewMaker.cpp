/*
 * Writes stored previews on a low-priority thread pool and reports once each folder that cannot
 * take them. make() queues a task holding copies of its arguments, and that task calls
 * makePreview(). A FolderUnwritable result is posted back as a queued call to tell(), which runs
 * on this object's thread and keeps the set of folders already reported.
 */
#include "platform/picture/PreviewMaker.h"

#include <QThread>

#include <new>

namespace ortivue {

PreviewWrite makePreview(const QString& path, const ListLoadNote& note, const Picture& picture,
                         const QByteArray& sha256)
{
    try {
        return writePreview(path, note.stamp, picture, sha256);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as a skipped preview, so a pool thread never lets the
        // exception escape.
        return PreviewWrite::Skipped;
    }
}

PreviewMaker::PreviewMaker(QObject* parent)
    : QObject(parent)
{
    pool_.setMaxThreadCount(QThread::idealThreadCount());
    pool_.setThreadPriority(QThread::LowPriority);
}

PreviewMaker::~PreviewMaker()
{
    // Waits so that no queued task runs against this object after it is gone.
    pool_.waitForDone();
}

void PreviewMaker::make(const QString& path, const ListLoadNote& note, const Picture& picture)
{
    pool_.start([this, path, note, picture] {
        if (makePreview(path, note, picture) == PreviewWrite::FolderUnwritable)
            QMetaObject::invokeMethod(
                this, [this, folder = previewFolderOf(path)] { tell(folder); }, Qt::QueuedConnection);
    });
}

void PreviewMaker::cancel()
{
    pool_.clear();
}

void PreviewMaker::waitForDone()
{
    pool_.waitForDone();
}

void PreviewMaker::tell(const QString& folder)
{
    if (unwritableFolders_.contains(folder))
        return;
    unwritableFolders_.insert(folder);
    qWarning("Previews cannot be stored in %s; lists decode these pictures each time.", qUtf8Printable(folder));
    emit previewsUnavailable(folder);
}

} // namespace ortivue
