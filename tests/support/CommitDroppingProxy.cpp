/*
 * Implements the relay. The constructor binds a loopback listener on a kernel-chosen port and
 * starts run() on a thread, which polls a wake pipe, the listener and both sockets of every
 * client/server pair. While armed, relayFromClient looks for the COMMIT message and marks that
 * pair. relayFromServer then discards the server's next data and ends the pair, possibly switching
 * to refusing new connections. Calls from the test thread change shared flags under mutex_ and
 * write to the wake pipe so poll returns and sees them.
 */
#include "support/CommitDroppingProxy.h"

#include "platform/db/DbLocation.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fcntl.h>

namespace ortivue::test {

namespace {

// The simple-query message libpq sends for "COMMIT": 'Q', its length (4 + 7), the text.
const std::string kCommitMessage("Q\0\0\0\x0b"
                                 "COMMIT\0",
                                 12);

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a write to a closed peer
// into a false result instead of a SIGPIPE, and a zero or negative count also ends with false.
bool writeAll(int socket, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::send(socket, data, size, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Resolves IPv4 addresses only and tries just the first one found; returns -1 on failure.
int connectTo(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0 && ::connect(socket, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(socket);
        socket = -1;
    }
    ::freeaddrinfo(found);
    return socket;
}

} // namespace

CommitDroppingProxy::CommitDroppingProxy(const QString& serverLocation)
{
    DbError error;
    const DbLocation server = DbLocation::parse(serverLocation, error);
    if (error.failed() || !server.isPostgres())
        return;
    serverHost_ = server.host;
    serverPort_ = server.port;
    // On any early return listener_ stays -1, so ok() is false and no thread starts.
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        return;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed port lets the kernel choose one, which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return;
    }
    listener_ = listener;
    port_ = ntohs(address.sin_port);
    // Started last, once listener_ and the pipe are ready, since run() reads them without the
    // mutex.
    thread_ = std::thread([this] { run(); });
}

CommitDroppingProxy::~CommitDroppingProxy()
{
    if (thread_.joinable()) {
        // The byte on the pipe wakes a poll that would otherwise wait forever, so the thread sees
        // stop_ and returns.
        stop_ = true;
        const char wake = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wake, 1);
        thread_.join();
    }
    // Runs after the join, so the thread no longer touches pairs_ or unanswered_.
    cutEverything();
    for (const int client : unanswered_)
        ::close(client);
    for (const int handle : {listener_, wake_[0], wake_[1]})
        if (handle >= 0)
            ::close(handle);
}

QString CommitDroppingProxy::through(const QString& location) const
{
    DbError error;
    const DbLocation parsed = DbLocation::parse(location, error);
    const QString user = parsed.user.isEmpty() ? QString() : parsed.user + u'@';
    return QStringLiteral("postgresql://") + user + QStringLiteral("127.0.0.1:") + QString::number(port_) + u'/' +
           parsed.databaseName;
}

void CommitDroppingProxy::armCommitDrop(AfterDrop after)
{
    std::lock_guard lock(mutex_);
    // Applies only to the next COMMIT seen on any pair; it is disarmed once found.
    armed_ = true;
    after_ = after;
}

void CommitDroppingProxy::fallSilent()
{
    {
        std::lock_guard lock(mutex_);
        silent_ = true;
    }
    const char wake = 0;
    // Wakes run() so it rebuilds its poll list without the pair sockets.
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wake, 1);
}

void CommitDroppingProxy::release()
{
    std::lock_guard lock(mutex_);
    // Connections already cut stay cut.
    refusing_ = false;
}

void CommitDroppingProxy::run()
{
    while (!stop_) {
        bool silent = false;
        {
            std::lock_guard lock(mutex_);
            silent = silent_;
        }
        // Index 0 is the wake pipe and 1 the listener; pair i then sits at 2 + 2i (client) and 3 +
        // 2i (server).
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Pair& pair : pairs_) {
            if (silent)
                break; // frozen: what either side sends stays unread
            watched.push_back({pair.client, POLLIN, 0});
            watched.push_back({pair.server, POLLIN, 0});
        }
        // A failed poll, such as one interrupted by a signal, just starts the round again.
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (stop_)
            return;
        if (watched[0].revents & POLLIN) {
            char wake = 0;
            [[maybe_unused]] const ssize_t got = ::read(wake_[0], &wake, 1);
        }
        if (watched[1].revents & POLLIN) {
            // While silent, new connections are accepted and parked but never read, and no pair is
            // looked at this round.
            if (silent) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0)
                    unanswered_.push_back(client);
                continue;
            }
            accept();
        }
        // Pairs accepted just now are not in `watched`; they are looked at next round.
        const size_t looked = (watched.size() - 2) / 2;
        std::vector<Pair> kept;
        bool cutAll = false;
        for (size_t i = 0; i < pairs_.size(); ++i) {
            Pair& pair = pairs_[i];
            bool alive = true;
            // The client side goes first; the server side is read only if the pair survived it.
            if (i < looked) {
                if (watched[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                    alive = relayFromClient(pair);
                if (alive && (watched[3 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const bool wasDropping = pair.dropping;
                    alive = relayFromServer(pair);
                    // Ending a dropping pair means its COMMIT answer was discarded. If that set
                    // refusing_, every other pair is cut after this round.
                    if (wasDropping && !alive) {
                        std::lock_guard lock(mutex_);
                        cutAll = refusing_;
                    }
                }
            }
            if (alive)
                kept.push_back(pair);
            else
                close(pair);
        }
        // Closed pairs are left out here; cutEverything then closes the survivors.
        pairs_ = std::move(kept);
        if (cutAll)
            cutEverything();
    }
}

void CommitDroppingProxy::accept()
{
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    bool refusing = false;
    {
        std::lock_guard lock(mutex_);
        refusing = refusing_;
    }
    const int server = refusing ? -1 : connectTo(serverHost_, serverPort_);
    // Refused connections are counted. A server that cannot be reached also closes the client, but
    // is not counted.
    if (server < 0) {
        if (refusing)
            ++refused_;
        ::close(client);
        return;
    }
    pairs_.push_back(Pair{client, server, false, {}});
}

bool CommitDroppingProxy::relayFromClient(Pair& pair)
{
    char buffer[16384];
    const ssize_t got = ::recv(pair.client, buffer, sizeof buffer, 0);
    if (got <= 0)
        return false;
    pair.clientTail.append(buffer, size_t(got));
    {
        std::lock_guard lock(mutex_);
        // The first pair to show the COMMIT takes the arming; its COMMIT is still forwarded below.
        if (armed_ && pair.clientTail.find(kCommitMessage) != std::string::npos) {
            armed_ = false;
            pair.dropping = true;
        }
    }
    // Keeping only the last kCommitMessage.size() bytes is enough to find a message split across
    // two reads once its rest arrives.
    if (pair.clientTail.size() > kCommitMessage.size())
        pair.clientTail.erase(0, pair.clientTail.size() - kCommitMessage.size());
    return writeAll(pair.server, buffer, size_t(got));
}

bool CommitDroppingProxy::relayFromServer(Pair& pair)
{
    char buffer[16384];
    const ssize_t got = ::recv(pair.server, buffer, sizeof buffer, 0);
    if (got <= 0)
        return false;
    // Any data from the server after the marked COMMIT is taken as its answer.
    if (pair.dropping) {
        // The server has answered the COMMIT: the answer is lost with the connection.
        ++dropped_;
        std::lock_guard lock(mutex_);
        refusing_ = after_ == AfterDrop::RefuseUntilReleased;
        return false;
    }
    return writeAll(pair.client, buffer, size_t(got));
}

void CommitDroppingProxy::cutEverything()
{
    for (Pair& pair : pairs_)
        close(pair);
    pairs_.clear();
}

void CommitDroppingProxy::close(Pair& pair)
{
    // Shuts down first so the peer sees the end at once. Setting the handles to -1 makes a second
    // close do nothing.
    for (int* handle : {&pair.client, &pair.server}) {
        if (*handle >= 0) {
            ::shutdown(*handle, SHUT_RDWR);
            ::close(*handle);
        }
        *handle = -1;
    }
}

} // namespace ortivue::test
