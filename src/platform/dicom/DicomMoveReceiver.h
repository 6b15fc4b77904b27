#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

namespace ortivue {

// Our own storage service for the time of one C-MOVE: it listens on `port` as `aeTitle`,
// takes objects only from the archive that was asked (`senderAeTitle`), and stores them
// in `folder` under names of its own, never the sender's.
class DicomMoveReceiver {
public:
    DicomMoveReceiver(const QString& aeTitle, int port, const QString& senderAeTitle, const QString& folder);
    ~DicomMoveReceiver();
    DicomMoveReceiver(const DicomMoveReceiver&) = delete;
    DicomMoveReceiver& operator=(const DicomMoveReceiver&) = delete;

    // Opens the port and starts taking objects; false with a message in Korean when the
    // port cannot be opened.
    bool start(QString& error);
    // Stops taking objects; what was stored stays. Waits for an association under way.
    void stop();
    // The stored objects, in the order they came. Only after `stop`.
    QStringList received() const;

private:
    class Service;
    std::unique_ptr<Service> service_;
    std::thread thread_;
    int port_;
};

} // namespace ortivue
