/*
 * A watcher thread is started for each statement. If the destructor has not set done_ within the
 * bound, the thread shuts the connection's socket. The destructor signals and joins, so the object
 * lives until the thread has finished.
 */
#include "platform/db/AnswerDeadline.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <chrono>
#include <cstring>
#include <libpq-fe.h>
#include <sys/socket.h>

namespace ortivue {

int AnswerDeadline::timeoutMs(const QSqlDatabase& database)
{
    // The option may stand at the start or after ';' or a space:
    // "sslmode=require;tcp_user_timeout=5000" gives 5000.
    static const QRegularExpression option(QStringLiteral("(?:^|[; ])tcp_user_timeout=(\\d+)"));
    const QRegularExpressionMatch match = option.match(database.connectOptions());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

AnswerDeadline::AnswerDeadline(const QSqlDatabase& database)
    : AnswerDeadline(database, timeoutMs(database))
{
}

AnswerDeadline::AnswerDeadline(const QSqlDatabase& database, int milliseconds)
{
    // An explicit bound still needs the option on the connection, so a connection without it is
    // never watched.
    if (milliseconds <= 0 || timeoutMs(database) <= 0 || !database.driver())
        return;
    const QVariant handle = database.driver()->handle();
    // The PostgreSQL driver's handle: PGconn is a name for libpq's struct pg_conn.
    if (!handle.isValid() ||
        (std::strcmp(handle.typeName(), "PGconn*") != 0 && std::strcmp(handle.typeName(), "pg_conn*") != 0))
        return;
    PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    const int socket = connection ? PQsocket(connection) : -1;
    if (socket < 0)
        return;
    watch_ = std::thread([this, socket, milliseconds] {
        std::unique_lock lock(mutex_);
        // wait_for returns false only when the time ran out with done_ still false, and only then
        // is the socket shut.
        if (!answered_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return done_; }))
            ::shutdown(socket, SHUT_RDWR);
    });
}

// done_ is set under the mutex, so the watcher cannot miss the wake-up between checking done_ and
// waiting.
AnswerDeadline::~AnswerDeadline()
{
    if (!watch_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    answered_.notify_one();
    watch_.join();
}

} // namespace ortivue
