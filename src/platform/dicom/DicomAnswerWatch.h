#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class DcmTransportLayer;

namespace ortivue {

// Bounds how long a wait on an archive may last as a whole. DCMTK's own timeouts count
// silence between reads, so a peer that trickles its answer a byte at a time holds every
// wait for as long as it likes; past the deadline this watch shuts the association's
// socket, and the wait fails at once.
class DicomAnswerWatch {
public:
    DicomAnswerWatch();
    ~DicomAnswerWatch();
    DicomAnswerWatch(const DicomAnswerWatch&) = delete;
    DicomAnswerWatch& operator=(const DicomAnswerWatch&) = delete;

    // The transport layer to give the association: its connections are plain TCP, and the
    // watch learns their socket.
    DcmTransportLayer* transportLayer();

    // The association's connection is closed: its descriptor may soon name another file.
    void forgetConnection();

    // Starts the clock for the next wait; past `milliseconds` the socket is shut.
    void arm(int milliseconds);
    // Stops the clock; true when it ran out before.
    bool disarm();

private:
    class Layer;
    void watch();

    std::unique_ptr<Layer> layer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int socket_ = -1;
    bool armed_ = false;
    bool expired_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
};

} // namespace ortivue
