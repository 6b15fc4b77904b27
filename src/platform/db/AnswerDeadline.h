#pragma once

#include <QSqlDatabase>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ortivue {

// Bounds how long one statement waits for a PostgreSQL server's answer. A server that stops
// answering (a cut network, a frozen host) would otherwise hold the statement, and the
// window that waits for it, for as long as it is silent: past the deadline the connection's
// socket is shut, the statement fails, and the connection is not used again. The bound is
// the connection's tcp_user_timeout option; SQLite and connections without it are not bounded.
class AnswerDeadline {
public:
    explicit AnswerDeadline(const QSqlDatabase& database);
    // The same with a bound of its own, for a statement that waits for no lock.
    AnswerDeadline(const QSqlDatabase& database, int milliseconds);
    ~AnswerDeadline();
    AnswerDeadline(const AnswerDeadline&) = delete;
    AnswerDeadline& operator=(const AnswerDeadline&) = delete;

    // The answer timeout of a connection's options, in milliseconds; 0 when it has none.
    static int timeoutMs(const QSqlDatabase& database);

private:
    std::mutex mutex_;
    std::condition_variable answered_;
    bool done_ = false;
    std::thread watch_;
};

} // namespace ortivue
