#include "capture/ImportFolderWatch.h"

#include "platform/files/WriteCloseWatch.h"
#include "workstation/StationSettings.h"
#include "workstation/Workstation.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace ortivue {

namespace {

QString absoluteClean(const QString& folder)
{
    return folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool pathTaken(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 || errno != ENOENT;
}

// Renames without ever replacing what is there; a link is moved as the link itself.
// Returns 0, or the errno of the failure.
int renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: check first, which is good enough for
    // folders only this workstation moves into.
    if (pathTaken(target))
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// One entry of the folder as lstat saw it: a link is the link itself.
struct FolderEntry {
    QString name;
    mode_t mode = 0;
    qint64 size = -1;
    qint64 writtenNs = -1;
};

bool statEntry(const QString& folder, FolderEntry& entry)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + entry.name).constData(), &status) != 0)
        return false;
    entry.mode = status.st_mode;
    entry.size = status.st_size;
    entry.writtenNs = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return true;
}

// The folder's entries oldest first. Times are compared as plain numbers: a folder of ten
// thousand waiting files is listed in milliseconds, not in the second that sorting by
// calendar times takes.
QList<FolderEntry> listOldestFirst(const QString& folder)
{
    QList<FolderEntry> entries;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::NoSort);
    entries.reserve(names.size());
    for (const QString& name : names) {
        FolderEntry entry{name};
        if (statEntry(folder, entry))
            entries << entry;
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return a.writtenNs != b.writtenNs ? a.writtenNs < b.writtenNs : a.name < b.name;
    });
    return entries;
}

QString numberedName(const QString& name, int number)
{
    if (number == 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

} // namespace

QString importFolderPath(const Workstation& workstation)
{
    return StationSettings::read(workstation).importFolder;
}

ImportFolderWatch::ImportFolderWatch(QString folder, Taker take, QObject* parent, int settleMs, int pollMs)
    : QObject(parent)
    , folder_(absoluteClean(folder))
    , take_(std::move(take))
    , settleMs_(settleMs)
{
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ImportFolderWatch::lookNow);
    closes_ = new WriteCloseWatch(folder_, this);
    connect(closes_, &WriteCloseWatch::changed, this, &ImportFolderWatch::lookNow);
    poll_.setInterval(pollMs);
    connect(&poll_, &QTimer::timeout, this, &ImportFolderWatch::lookNow);
    // A coarse timer may fire a little early, and an early second look finds the file not
    // yet still long enough, which would cost a whole further wait.
    settle_.setTimerType(Qt::PreciseTimer);
    settle_.setSingleShot(true);
    settle_.setInterval(settleMs_);
    connect(&settle_, &QTimer::timeout, this, &ImportFolderWatch::lookNow);
    // A reading ahead per core: the next file is decoded while the one before is placed,
    // and a burst does not hold more than a few decoded files at once.
    readAhead_ = qBound(1, QThread::idealThreadCount(), 3);
    readers_.setMaxThreadCount(readAhead_);
    clock_.start();
    poll_.start();
    lookNow();
}

ImportFolderWatch::~ImportFolderWatch()
{
    // Readings still running finish on their own; their answers are no longer wanted.
    for (const Reading& reading : std::as_const(readings_))
        reading.watcher->disconnect(this);
    readers_.waitForDone();
}

void ImportFolderWatch::setTaking(bool taking)
{
    if (taking_ == taking)
        return;
    taking_ = taking;
    if (taking_)
        lookNow();
}

void ImportFolderWatch::lookNow()
{
    // A question asked while taking a file runs its own event loop; the look that is
    // running finishes the round, and the settle timer brings the next.
    if (looking_) {
        settle_.start();
        return;
    }
    looking_ = true;
    look();
    looking_ = false;
}

void ImportFolderWatch::look()
{
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir()) {
        waiting_ = 0;
        emit waitingCounted(0);
        return;
    }
    if (!watcher_.directories().contains(folder_))
        watcher_.addPath(folder_);

    const QDir dir(folder_);
    const QList<FolderEntry> entries = listOldestFirst(folder_);
    const qint64 now = clock_.elapsed();
    ready_.clear();
    QHash<QString, Look> seen;
    qint64 nextDue = -1; // when the first unsettled file may be still long enough
    bool roundOpen = taking();
    int waiting = 0;
    for (const FolderEntry& entry : entries) {
        const QString& name = entry.name;
        if (name.startsWith(QLatin1Char('.')) || stuck_.contains(name))
            continue;
        const QString path = dir.filePath(name);
        if (name.contains(QLatin1Char('/')) || name == QLatin1String("..")) {
            reject(path, QStringLiteral("가져오기 폴더 밖을 가리키는 이름이라 받지 않았습니다."));
            continue;
        }
        if (S_ISLNK(entry.mode)) {
            reject(path, QStringLiteral("심볼릭 링크라 따라가지 않고 받지 않았습니다."));
            continue;
        }
        if (S_ISDIR(entry.mode))
            continue;
        if (!S_ISREG(entry.mode)) {
            reject(path, QStringLiteral("일반 파일이 아니라(파이프나 장치) 받지 않았습니다."));
            continue;
        }

        Look current{entry.size, entry.writtenNs, now};
        const auto before = looks_.constFind(name);
        bool settled = false;
        if (before != looks_.constEnd() && before->size == current.size && before->written == current.written) {
            current.atMs = before->atMs;
            settled = now - before->atMs >= settleMs_;
        }
        // A local writer's close says the file is whole at once; one that still holds the
        // file open after changing it is waited for however long it pauses.
        const bool writing = closes_->beingWritten(name);
        const bool complete = !writing && (closes_->closedAfterWriting(name) || settled);
        seen.insert(name, current);
        ++waiting;
        if (!complete || !roundOpen) {
            if (!complete && !writing && (nextDue < 0 || current.atMs + settleMs_ < nextDue))
                nextDue = current.atMs + settleMs_;
            continue;
        }
        ready_.append({name, current});
    }
    looks_ = seen;
    dropReadingsOutsideReady();
    waiting_ = waiting;
    emit waitingCounted(waiting);
    // Every further change notice looks again, but the next look for settling stays due
    // when the earliest file may be complete, not a whole wait after the last notice.
    if (nextDue >= 0) {
        const int wait = int(qMax<qint64>(1, nextDue - now));
        if (!settle_.isActive() || settle_.remainingTime() > wait)
            settle_.start(wait);
    }
    scheduleTake();
}

void ImportFolderWatch::scheduleTake()
{
    if (!ready_.isEmpty() && !takeScheduled_) {
        takeScheduled_ = true;
        QTimer::singleShot(0, this, &ImportFolderWatch::takeNext);
    }
}

// One file per turn of the event loop, placed only once its reading on a worker is done:
// the window thread never decodes, and files go in in the folder's order however fast each
// one decodes.
void ImportFolderWatch::takeNext()
{
    takeScheduled_ = false;
    if (looking_) {
        // A question about the file before is open; the settle look starts the round again.
        settle_.start();
        return;
    }
    if (ready_.isEmpty() || !taking()) {
        ready_.clear();
        dropReadingsOutsideReady();
        return;
    }
    if (!startReadings())
        return;
    const auto head = readings_.constFind(ready_.first().name);
    if (head == readings_.constEnd() || !head->watcher->isFinished())
        return; // its end schedules the next take
    const Ready next = ready_.takeFirst();
    const ImportDecide decide = head->watcher->result();
    const QString path = QDir(folder_).filePath(next.name);
    FolderEntry entry{next.name};
    // Still the file the look found whole and the worker read: not replaced, grown or
    // reopened for writing since.
    if (!statEntry(folder_, entry) || !S_ISREG(entry.mode) || entry.size != next.look.size ||
        entry.writtenNs != next.look.written || closes_->beingWritten(next.name)) {
        dropReading(next.name);
        ready_.clear();
        lookNow();
        return;
    }
    looking_ = true;
    const ImportDecision decision = decide ? decide() : ImportDecision{};
    // A file that waits for room keeps its reading for when a slot frees.
    if (decision.kind != ImportDecision::Kind::Wait)
        dropReading(next.name);
    switch (decision.kind) {
    case ImportDecision::Kind::Take: {
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString moved = moveInto(path, QFileInfo(folder_).absolutePath() + QStringLiteral("/imported/") + day);
        if (moved.isEmpty())
            break;
        closes_->forget(next.name);
        emit fileMoved(moved, true);
        if (decision.place)
            decision.place();
        break;
    }
    case ImportDecision::Kind::Reject:
        closes_->forget(next.name);
        reject(path, decision.why);
        break;
    case ImportDecision::Kind::Wait:
        // No room: the files wait for the next look (a change, the poll, a freed slot).
        ready_.clear();
        looking_ = false;
        return;
    }
    looking_ = false;
    if (!ready_.isEmpty())
        scheduleTake();
    else
        lookNow(); // counts what still waits, and finds what came meanwhile
}

// Starts the readings of the first files of the round that have none. False when the
// first file must wait (no room): the round ends there.
bool ImportFolderWatch::startReadings()
{
    const int count = int(qMin<qsizetype>(readAhead_, ready_.size()));
    for (int index = 0; index < count; ++index) {
        const Ready& file = ready_.at(index);
        if (readings_.contains(file.name))
            continue;
        const ImportRead read = take_(QDir(folder_).filePath(file.name));
        if (!read) {
            if (index > 0)
                return true;
            ready_.clear();
            dropReadingsOutsideReady();
            return false;
        }
        auto* watcher = new QFutureWatcher<ImportDecide>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, &ImportFolderWatch::scheduleTake);
        readings_.insert(file.name, {file.look, watcher});
        watcher->setFuture(QtConcurrent::run(&readers_, [read]() -> ImportDecide {
            // An exception must not end the program from a worker: the file is refused.
            try {
                return read();
            } catch (const std::bad_alloc&) {
                return [] {
                    return ImportDecision{ImportDecision::Kind::Reject,
                                          QStringLiteral("파일을 읽을 메모리가 모자랐습니다."), {}};
                };
            }
        }));
    }
    return true;
}

void ImportFolderWatch::dropReading(const QString& name)
{
    const auto reading = readings_.constFind(name);
    if (reading == readings_.constEnd())
        return;
    // A reading still running ends on its worker; nobody waits for its answer.
    reading->watcher->disconnect(this);
    reading->watcher->deleteLater();
    readings_.erase(reading);
}

// A reading belongs to a file of the round as the look saw it: one that changed or left
// the round is read again when its turn comes.
void ImportFolderWatch::dropReadingsOutsideReady()
{
    QHash<QString, Look> wanted;
    for (const Ready& file : std::as_const(ready_))
        wanted.insert(file.name, file.look);
    const QStringList names = readings_.keys();
    for (const QString& name : names) {
        const auto file = wanted.constFind(name);
        const Look& read = readings_.value(name).look;
        if (file == wanted.constEnd() || file->size != read.size || file->written != read.written)
            dropReading(name);
    }
}

void ImportFolderWatch::reject(const QString& path, const QString& why)
{
    const QString moved = moveInto(path, QFileInfo(folder_).absolutePath() + QStringLiteral("/rejected"));
    if (moved.isEmpty())
        return;
    QSaveFile note(moved + QStringLiteral(".사유.txt"));
    if (note.open(QIODevice::WriteOnly)) {
        const QString text =
            QStringLiteral("파일: %1\n시각: %2\n사유: %3\n")
                .arg(QFileInfo(path).fileName(),
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), why);
        note.write(text.toUtf8());
        note.commit();
    }
    emit fileMoved(moved, false);
}

QString ImportFolderWatch::moveInto(const QString& path, const QString& folder)
{
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup);
    }
    int failure = 0;
    for (int number = 1; number <= 1000; ++number) {
        const QString target = folder + QLatin1Char('/') + numberedName(name, number);
        failure = renameNoReplace(path, target);
        if (failure == 0)
            return target;
        if (failure != EEXIST)
            break;
    }
    stuck_.insert(name);
    emit problem(QStringLiteral("가져오기 폴더의 파일 \"%1\"을(를) 옮기지 못했습니다: %2")
                     .arg(name, QString::fromLocal8Bit(std::strerror(failure))));
    return {};
}

} // namespace ortivue
