/*
 * Gathers picture-change notices from two kinds of source and passes them on as picturesChanged
 * signals. A QFileSystemWatcher covers the watched folders and, for a file register, the register
 * file. A PostgreSQL register is served instead by a DbNoticeListener on its own thread. Every
 * notice enters noticed(), which adds it to a pending set and starts a 150 ms single-shot timer;
 * deliver() then empties the set. A later watch() drops all earlier folders and stops the
 * listener, so folders added by watchFolder() last only until the next watch().
 */
#include "workstation/RegisterChanges.h"

#include "platform/db/DbLocation.h"
#include "platform/db/DbNotices.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace ortivue {

namespace {

// Long enough to gather the notices of one filing, short enough that the change shows well
// within a second.
constexpr int kGatherMs = 150;

} // namespace

// Both helpers are children of this object, so they are destroyed with it.
RegisterChanges::RegisterChanges(QObject* parent)
    : QObject(parent)
    , watcher_(new QFileSystemWatcher(this))
    , gather_(new QTimer(this))
{
    // The timer is single-shot and only started when idle, so the gather is timed from the first
    // notice of a burst, not from the last one.
    gather_->setSingleShot(true);
    gather_->setInterval(kGatherMs);
    connect(gather_, &QTimer::timeout, this, &RegisterChanges::deliver);
    // Folder and file changes carry no chart number, so they enter as an empty one, meaning some
    // patient.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { noticed(QString()); });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        noticed(QString());
        // A file replaced by a rename is no longer watched under its name.
        watchAgain();
    });
}

// The listener thread is quit and waited for here, so the QThread member is not destroyed while
// its thread still runs.
RegisterChanges::~RegisterChanges()
{
    stopListening();
}

// The listener is not deleted here: the finished-to-deleteLater connection made in watch() removes
// it once the thread's loop ends, so only the pointer and the flag are reset.
void RegisterChanges::stopListening()
{
    if (!listenerThread_.isRunning())
        return;
    listenerThread_.quit();
    listenerThread_.wait();
    listener_ = nullptr;
    listening_ = false;
}

namespace {

// A blank folder gives an empty path, which callers skip. Any other folder is made absolute, so a
// relative and an absolute spelling match in folders_ and against pictureFolder_.
QString absoluteFolder(const QString& folder)
{
    return folder.trimmed().isEmpty() ? QString() : QFileInfo(folder.trimmed()).absoluteFilePath();
}

} // namespace

// The old watch is cleared and the listener stopped before anything new is set up, so a second
// call moves the watch rather than adding to it.
void RegisterChanges::watch(const QString& registerLocation, const QString& pictureFolder)
{
    if (!watcher_->files().isEmpty())
        watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    registerLocation_ = registerLocation;
    folders_.clear();
    pictureFolder_ = absoluteFolder(pictureFolder);
    registerFile_.clear();
    stopListening();

    DbError error;
    const DbLocation location = DbLocation::parse(registerLocation, error);
    // A blank location, or one that fails to parse, sets up neither a listener nor a register
    // file, so only the folders are watched.
    if (!registerLocation.trimmed().isEmpty() && !error.failed()) {
        if (location.isPostgres()) {
            // The listener has no parent and is moved to the thread, so start() and its notices
            // run there. Its picturesChanged reaches noticed() on this object's thread through
            // Qt's queued cross-thread connection. listening_ turns true only when the listener
            // reports it.
            listener_ = new DbNoticeListener(registerLocation);
            listener_->moveToThread(&listenerThread_);
            connect(&listenerThread_, &QThread::started, listener_, &DbNoticeListener::start);
            connect(&listenerThread_, &QThread::finished, listener_, &QObject::deleteLater);
            connect(listener_, &DbNoticeListener::picturesChanged, this, &RegisterChanges::noticed);
            connect(listener_, &DbNoticeListener::listening, this, [this] {
                listening_ = true;
                emit listeningStarted();
            });
            listenerThread_.start();
        } else {
            registerFile_ = location.filePath;
        }
    }
    // This runs after listener_ is set, so under PostgreSQL watchFolder() skips the picture
    // folder.
    watchFolder(pictureFolder);
    // watchFolder() returns early without watching anything when it skips the folder, so this call
    // is still needed to add the register file.
    watchAgain();
}

void RegisterChanges::watchFolder(const QString& folder)
{
    const QString path = absoluteFolder(folder);
    // Duplicates are skipped. Under PostgreSQL the picture folder is skipped too, because its
    // notices already cover it.
    if (path.isEmpty() || folders_.contains(path) || (listener_ && path == pictureFolder_))
        return;
    folders_ << path;
    watchAgain();
}

// A wanted path is added only when it is not yet watched and exists now, so a missing path is
// retried on the next call. A register file replaced by a rename leaves the watch and is added
// back this way.
void RegisterChanges::watchAgain()
{
    QStringList wanted = folders_;
    if (!registerFile_.isEmpty())
        wanted << registerFile_;
    const QStringList watched = watcher_->files() + watcher_->directories();
    for (const QString& path : std::as_const(wanted)) {
        if (!watched.contains(path) && QFileInfo::exists(path))
            watcher_->addPath(path);
    }
}

void RegisterChanges::noticed(const QString& chartNo)
{
    // Trimming makes " 1002" and "1002" one entry; the empty entry marks an unknown patient.
    pending_.insert(chartNo.trimmed());
    if (!gather_->isActive())
        gather_->start();
}

void RegisterChanges::deliver()
{
    // pending_ is emptied before any signal goes out, so notices raised from receiving slots start
    // a new gather.
    const QSet<QString> chartNos = std::exchange(pending_, {});
    // One unknown patient outweighs the rest. {"1002", "", "1003"} emits once with an empty
    // number, while {"1002", "1003"} emits twice.
    if (chartNos.contains(QString())) {
        emit picturesChanged(QString());
        return;
    }
    for (const QString& chartNo : chartNos)
        emit picturesChanged(chartNo);
}

bool RegisterChanges::concerns(const QString& chartNo, const QString& shownChartNo)
{
    // chartNo is not trimmed here, because numbers from deliver() already are. For example
    // concerns("a12", " A12 ") is true, and concerns("", anything) is true.
    return chartNo.isEmpty() || chartNo.compare(shownChartNo.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace ortivue
