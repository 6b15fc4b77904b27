#pragma once

#include <QElapsedTimer>
#include <QSqlDatabase>

#include <atomic>
#include <memory>

namespace ortivue {

// Waits for a SQLite file that another program holds, up to a time limit per statement, and
// counts how often a statement had to wait, so that a lock is seen to be waited for once.
class SqliteBusyWait {
public:
    SqliteBusyWait(int timeoutMs, std::shared_ptr<std::atomic<int>> waits);

    // Takes the place of the driver's own busy timeout on the open `database`, which must
    // not outlive this object.
    bool install(const QSqlDatabase& database);

private:
    static int onBusy(void* self, int attempt);

    int timeoutMs_;
    std::shared_ptr<std::atomic<int>> waits_;
    QElapsedTimer waited_;
};

} // namespace ortivue
