#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace ortivue::test {

// A hostile archive on the loopback address: a relay in front of a real storage archive
// that passes the association's acceptance to the caller and then either never answers
// again or trickles every answer a byte at a time. It counts the connections made to it.
class HostileDicomRelay {
public:
    enum class Manner { SilentAfterAssociation, TrickleAfterAssociation };

    // `archivePort` is the real archive's port on 127.0.0.1; a trickled byte every
    // `trickleMs` milliseconds.
    HostileDicomRelay(int archivePort, Manner manner, int trickleMs = 500);
    ~HostileDicomRelay();
    HostileDicomRelay(const HostileDicomRelay&) = delete;
    HostileDicomRelay& operator=(const HostileDicomRelay&) = delete;

    bool ok() const { return listener_ >= 0; }
    int port() const { return port_; }
    int connections() const { return connections_.load(); }

private:
    void run();
    void serve(int client);

    Manner manner_;
    int trickleMs_;
    int archivePort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

} // namespace ortivue::test
