#pragma once

#include <QString>

#include <atomic>

namespace ortivue {

class CupsQueue;

// What became of one print: printed only when the queue handed every page on.
struct PrintJobOutcome {
    bool printed = false;
    QString message; // Korean, for the user, when not printed
};

// Sends a PDF file to a queue and follows the job until the queue has printed it, cannot
// print it, or `deadlineMs` has passed. Blocks: run it off the window's thread. Setting
// `giveUp` cancels the job and ends the wait. A queue that is stopped, refuses jobs or is
// missing sends nothing.
PrintJobOutcome printPdfOnQueue(const QString& queue, const QString& pdfPath, const QString& title, int copies,
                                const std::atomic_bool& giveUp, int deadlineMs);

// Follows a job already sent to `queue`, as above.
PrintJobOutcome followPrintJob(CupsQueue& queue, int jobId, const std::atomic_bool& giveUp, int deadlineMs);

} // namespace ortivue
