/*
 * Runs one print from check to end. printPdfOnQueue asks the queue for a refusal, sends the PDF,
 * and hands the job to followPrintJob. followPrintJob looks at the job every kPollMs until it is
 * printed, stopped, failed or vanished, the caller gives up, or the deadline passes, and turns
 * each end into its outcome and message.
 */
#include "platform/print/PrintJobOutcome.h"

#include "platform/print/CupsQueue.h"

#include <QDeadlineTimer>
#include <QThread>

namespace ortivue {

namespace {

// Often enough that a short job is reported at once, seldom enough to be no load on the
// scheduler.
constexpr int kPollMs = 150;

QString withReason(QString text, const QString& reason)
{
    // An empty reason leaves the text as it is; otherwise the reason is added in brackets.
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    return text;
}

} // namespace

PrintJobOutcome printPdfOnQueue(const QString& queueName, const QString& pdfPath, const QString& title, int copies,
                                const std::atomic_bool& giveUp, int deadlineMs)
{
    CupsQueue queue(queueName);
    if (const QString refusal = queue.refusal(); !refusal.isEmpty())
        return {false, refusal};
    QString error;
    const int jobId = queue.sendPdf(pdfPath, title, copies, error);
    if (jobId <= 0)
        return {false, error};
    return followPrintJob(queue, jobId, giveUp, deadlineMs);
}

PrintJobOutcome followPrintJob(CupsQueue& queue, int jobId, const std::atomic_bool& giveUp, int deadlineMs)
{
    const QString& name = queue.name();
    // A negative deadlineMs never expires. Zero has expired from the start, which leaves exactly
    // one look at the job.
    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        // giveUp is read before each look, so a flag set before the first look cancels the job
        // without asking its progress. The cancel's answer is not checked.
        if (giveUp) {
            queue.cancel(jobId);
            return {false, QStringLiteral("인쇄를 취소했습니다 (프린터 '%1', 작업 %2번).").arg(name).arg(jobId)};
        }
        const PrintJobProgress progress = queue.progress(jobId);
        switch (progress.state) {
        case PrintJobProgress::Printed:
            return {true, {}};
        case PrintJobProgress::Stopped:
            return {false, withReason(QStringLiteral("프린터 '%1'가 멈춰 인쇄하지 못했습니다. 작업 %2번은 대기열에 "
                                                     "남아 있어 프린터를 다시 시작하면 인쇄됩니다.")
                                          .arg(name)
                                          .arg(jobId),
                                      progress.reason)};
        case PrintJobProgress::Failed:
            return {false, withReason(QStringLiteral("프린터 '%1'의 인쇄 작업 %2번이 취소되어 인쇄되지 않았습니다.")
                                          .arg(name)
                                          .arg(jobId),
                                      progress.reason)};
        case PrintJobProgress::Vanished:
            return {false, withReason(QStringLiteral("프린터 '%1' 또는 인쇄 작업 %2번이 없어져 인쇄되지 않았습니다.")
                                          .arg(name)
                                          .arg(jobId),
                                      progress.reason)};
        case PrintJobProgress::Waiting:
            break;
        }
        // The deadline is checked only after a look, so a slow answer from the scheduler can carry
        // the wait past it. The seconds shown are truncated, e.g. 2500 ms shows 2.
        if (deadline.hasExpired())
            return {false, QStringLiteral("프린터 '%1'가 인쇄 작업 %2번을 %3초 안에 마치지 못했습니다. 작업은 "
                                          "대기열에 남아 있습니다.")
                               .arg(name)
                               .arg(jobId)
                               .arg(deadlineMs / 1000)};
        QThread::msleep(kPollMs);
    }
}

} // namespace ortivue
