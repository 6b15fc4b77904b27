#pragma once

#include <QLockFile>
#include <QString>

namespace ortivue {

// The lock file that lets one copy of the program run per data folder. A lock left
// behind by a copy that no longer runs (killed, or killed before it wrote its lock) is
// taken over instead of locking the clinic out.
class RunningCopyLock {
public:
    explicit RunningCopyLock(const QString& dataDir);

    // Takes the lock; false when another running copy holds it.
    bool acquire();

    // Why a stale lock was taken over by acquire(), for the log; empty when there was
    // none.
    const QString& takeOverReason() const { return takeOverReason_; }

private:
    QString path_;
    QLockFile lock_;
    QString takeOverReason_;
};

// Removes the lock file at `path` when it belongs to no running process and nobody holds
// it; why, for the log, or empty when it was left alone (missing, or perhaps still held).
QString removeStaleLock(const QString& path);

// Why the lock file at `path` belongs to no running copy: empty, unreadable, not a
// lock, or naming a process that no longer runs on this machine. Empty when it may
// still be held.
QString staleLockReason(const QString& path);

} // namespace ortivue
