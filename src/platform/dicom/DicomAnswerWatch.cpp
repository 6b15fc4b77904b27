/*
 * Puts a deadline on a whole DCMTK wait. The transport layer records the socket of each plain TCP
 * connection it makes. A thread started in the constructor sleeps until arm sets a deadline, and
 * shuts that socket if the deadline passes before disarm. All state is shared under one mutex, and
 * the destructor stops and joins the thread.
 */
#include "platform/dicom/DicomAnswerWatch.h"

#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>

#include <sys/socket.h>

namespace ortivue {

class DicomAnswerWatch::Layer : public DcmTransportLayer {
public:
    explicit Layer(DicomAnswerWatch& watch)
        : watch_(watch)
    {
    }
    DcmTransportConnection* createConnection(DcmNativeSocketType openSocket, OFBool /*useSecureLayer*/) override
    {
        {
            const std::lock_guard lock(watch_.mutex_);
            watch_.socket_ = int(openSocket);
        }
        return new DcmTCPConnection(openSocket);
    }

private:
    DicomAnswerWatch& watch_;
};

DicomAnswerWatch::DicomAnswerWatch()
    : layer_(std::make_unique<Layer>(*this))
    , thread_([this] { watch(); })
{
}

DicomAnswerWatch::~DicomAnswerWatch()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

DcmTransportLayer* DicomAnswerWatch::transportLayer()
{
    return layer_.get();
}

void DicomAnswerWatch::forgetConnection()
{
    const std::lock_guard lock(mutex_);
    socket_ = -1;
}

void DicomAnswerWatch::arm(int milliseconds)
{
    {
        const std::lock_guard lock(mutex_);
        armed_ = true;
        expired_ = false;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }
    changed_.notify_all();
}

bool DicomAnswerWatch::disarm()
{
    const std::lock_guard lock(mutex_);
    armed_ = false;
    return expired_;
}

void DicomAnswerWatch::watch()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        // A wakeup before the deadline (arm, disarm or stop) loops back and reads the state again.
        // The deadline is read again after the lock returns, so a fresh arm that moved it later
        // does not fire.
        if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_
            && std::chrono::steady_clock::now() >= deadline_) {
            // Shut, not closed: the descriptor stays DCMTK's to close, so it cannot be
            // reused under it.
            if (socket_ >= 0)
                ::shutdown(socket_, SHUT_RDWR);
            expired_ = true;
            armed_ = false;
        }
    }
}

} // namespace ortivue
