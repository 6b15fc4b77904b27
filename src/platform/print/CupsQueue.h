#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace ortivue {

// What one look at a sent job shows.
struct PrintJobProgress {
    enum State {
        Waiting,  // queued or being printed
        Printed,  // the queue handed every page to the printer
        Stopped,  // waiting on a queue that is stopped: nothing will print until it is started again
        Failed,   // cancelled or aborted by the scheduler
        Vanished, // the scheduler no longer knows the job or its queue
    };
    State state = Waiting;
    QString reason; // the scheduler's own words on the printer or the job, when it gives any
};

// One print queue of the CUPS scheduler that the user's environment names (the local
// scheduler, or CUPS_SERVER). Every call waits at most `timeoutMs` for the scheduler, so a
// scheduler that hangs never holds the caller longer; all answers for the user are Korean.
class CupsQueue {
public:
    explicit CupsQueue(const QString& name, int timeoutMs = 10000);
    ~CupsQueue();
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    // The queues the scheduler lists.
    static QStringList names(int timeoutMs = 10000);

    const QString& name() const { return name_; }

    // Why the queue cannot take a job now (scheduler unreachable, queue missing, stopped or
    // refusing jobs); empty when it can.
    QString refusal();

    // Sends a PDF file as one job. Answers the job's number, or 0 with `error` filled.
    int sendPdf(const QString& pdfPath, const QString& title, int copies, QString& error);

    PrintJobProgress progress(int jobId);

    // Cancels a sent job; answers whether the scheduler took the cancel.
    bool cancel(int jobId);

private:
    bool connect(QString& error);

    QString name_;
    int timeoutMs_;
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace ortivue
