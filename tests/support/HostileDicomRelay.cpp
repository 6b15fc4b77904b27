/*
 * Runs a loopback TCP relay on its own thread, placed between a DICOM client and a real archive.
 * Client bytes are forwarded at once. Archive bytes are buffered, and only the first PDU is passed
 * whole. After that the relay sends nothing more, or sends one byte per interval. The destructor
 * sets stopping_ and joins. Every wait polls with a 50 ms timeout, so shutdown takes at most about
 * one poll interval beyond the current send.
 */
#include "support/HostileDicomRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace ortivue::test {

namespace {

constexpr int kPollMs = 50;

int connectToArchive(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Loops because send may write only part of the buffer. MSG_NOSIGNAL turns a closed peer into a
// failed send instead of a SIGPIPE.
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

} // namespace

HostileDicomRelay::HostileDicomRelay(int archivePort, Manner manner, int trickleMs)
    : manner_(manner)
    , trickleMs_(trickleMs)
    , archivePort_(archivePort)
{
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back. Any
    // failure leaves listener_ at -1, so ok() is false and no thread starts.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, after every field it reads has been set.
    thread_ = std::thread([this] { run(); });
}

HostileDicomRelay::~HostileDicomRelay()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

void HostileDicomRelay::run()
{
    // One caller at a time is all the tests need; a second connection waits its turn.
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        // A client is served to completion before the next accept, so connections_ counts accepted
        // connections, not concurrent ones.
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ++connections_;
        serve(client);
        ::close(client);
    }
}

void HostileDicomRelay::serve(int client)
{
    const int archive = connectToArchive(archivePort_);
    if (archive < 0)
        return;
    // The archive's first answer (the association's acceptance) passes whole: a PDU is a
    // 6-byte header holding its length, then that many bytes.
    std::string fromArchive;
    size_t firstAnswer = 0;
    bool passedFirst = false;
    size_t trickled = 0;
    auto lastTrickle = std::chrono::steady_clock::now();
    char buffer[16384];
    while (!stopping_) {
        pollfd ends[2] = {{client, POLLIN, 0}, {archive, POLLIN, 0}};
        if (::poll(ends, 2, kPollMs) < 0)
            break;
        if (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0 || !writeAll(archive, buffer, size_t(got)))
                break;
        }
        if (ends[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(archive, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            fromArchive.append(buffer, size_t(got));
        }
        if (!passedFirst && fromArchive.size() >= 6) {
            // The PDU length is big-endian in bytes 2 to 5. For example, 00 00 00 C8 gives 200, so
            // firstAnswer is 206.
            firstAnswer = 6 + (size_t(quint8(fromArchive[2])) << 24 | size_t(quint8(fromArchive[3])) << 16
                               | size_t(quint8(fromArchive[4])) << 8 | size_t(quint8(fromArchive[5])));
            if (fromArchive.size() >= firstAnswer) {
                if (!writeAll(client, fromArchive.data(), firstAnswer))
                    break;
                passedFirst = true;
                trickled = firstAnswer;
            }
        }
        // The trickle check runs on every loop, including poll timeouts. Bytes therefore keep
        // flowing, one per trickleMs_, with a granularity of about 50 ms, even when neither end
        // sends anything.
        if (passedFirst && manner_ == Manner::TrickleAfterAssociation && trickled < fromArchive.size()
            && std::chrono::steady_clock::now() - lastTrickle >= std::chrono::milliseconds(trickleMs_)) {
            if (!writeAll(client, fromArchive.data() + trickled, 1))
                break;
            ++trickled;
            lastTrickle = std::chrono::steady_clock::now();
        }
    }
    ::close(archive);
}

} // namespace ortivue::test
