#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ortivue::test {

// A TCP relay on the loopback address in front of a PostgreSQL server, on its own thread.
// Armed, it relays a client's COMMIT to the server and, once the server's answer is back,
// throws the answer away and cuts that connection: the server carried out the COMMIT, the
// client never hears so. It may then cut every other connection too and turn new ones away
// until released, as a network that went down for a while. Or it falls silent, as a server
// whose host froze: nothing is relayed any more, and new connections are accepted and never
// answered.
class CommitDroppingProxy {
public:
    enum class AfterDrop { KeepServing, RefuseUntilReleased };

    // `serverLocation` is a "postgresql://user@host:port/name" location reached over TCP.
    explicit CommitDroppingProxy(const QString& serverLocation);
    ~CommitDroppingProxy();
    CommitDroppingProxy(const CommitDroppingProxy&) = delete;
    CommitDroppingProxy& operator=(const CommitDroppingProxy&) = delete;

    bool ok() const { return listener_ >= 0; }
    // The same database reached through the relay.
    QString through(const QString& location) const;

    void armCommitDrop(AfterDrop after);
    void fallSilent();
    // New connections are relayed again.
    void release();
    int droppedCommits() const { return dropped_; }
    int refusedConnections() const { return refused_; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        bool dropping = false;
        std::string clientTail; // the end of what the client sent, for a COMMIT split over reads
    };
    void run();
    void accept();
    // False when the pair is finished.
    bool relayFromClient(Pair& pair);
    bool relayFromServer(Pair& pair);
    void cutEverything();
    static void close(Pair& pair);

    QString serverHost_;
    int serverPort_ = 0;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::vector<Pair> pairs_;
    std::mutex mutex_; // guards armed_, after_, refusing_ and silent_
    bool armed_ = false;
    AfterDrop after_ = AfterDrop::KeepServing;
    bool refusing_ = false;
    bool silent_ = false;
    std::vector<int> unanswered_; // connections accepted while silent
    std::atomic<int> dropped_{0};
    std::atomic<int> refused_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace ortivue::test
