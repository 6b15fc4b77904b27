/*
 * Prints a sheet by drawing it into a temporary PDF at the printer's page size, then handing that
 * file to a worker thread that submits it to the queue. A local event loop keeps the window
 * responsive until the worker finishes, while a progress dialog's cancel sets a flag the worker
 * reads. Any failure is shown through the asker and gives false.
 */
#include "report/QueuePrint.h"

#include "platform/ask/Asker.h"
#include "platform/print/PrintJobOutcome.h"
#include "platform/sheet/SheetPrinting.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace ortivue {

namespace {

QString queueOf(const QPrinter& printer)
{
    // A printer chosen by name wins; otherwise the system default is used, which may be empty, a
    // case the caller checks.
    if (!printer.printerName().isEmpty())
        return printer.printerName();
    return QPrinterInfo::defaultPrinterName();
}

} // namespace

bool printOnQueue(const Sheet& sheet, QPrinter& printer, int currentPage, Asker& asker, QWidget* parent)
{
    const QString queue = queueOf(printer);
    if (queue.isEmpty()) {
        asker.tell(QStringLiteral("인쇄할 프린터가 정해지지 않았습니다. \"Printer Setup\"에서 프린터를 고르세요."),
                   QStringLiteral("Print"), AskIcon::Warning);
        return false;
    }
    // The folder lives until the function returns, after the worker has finished, so the PDF stays
    // on disk for the whole job and is removed afterwards.
    QTemporaryDir folder;
    const QString pdfPath = folder.filePath(QStringLiteral("print.pdf"));
    QString error;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QPdfWriter writer(pdfPath);
        writer.setCreator(QStringLiteral("Ortivue"));
        writer.setTitle(printer.docName());
        writer.setResolution(int(kPrintPictureDpi));
        writer.setPageSize(printer.pageLayout().pageSize());
        error = folder.isValid() ? printSheet(writer, sheet, currentPage)
                                 : QStringLiteral("인쇄할 임시 파일을 만들 수 없습니다.");
        QApplication::restoreOverrideCursor();
    }
    if (!error.isEmpty()) {
        asker.tell(error, QStringLiteral("Print"), AskIcon::Warning);
        return false;
    }

    const QString title = printer.docName().isEmpty() ? QStringLiteral("Ortivue") : printer.docName();
    // Shared ownership keeps the flag valid in the worker's copy, while cancelling sets it from
    // this thread.
    auto giveUp = std::make_shared<std::atomic_bool>(false);
    QFutureWatcher<PrintJobOutcome> watcher;
    QEventLoop wait;
    QObject::connect(&watcher, &QFutureWatcher<PrintJobOutcome>::finished, &wait, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([queue, pdfPath, title, copies = printer.copyCount(), giveUp] {
        return printPdfOnQueue(queue, pdfPath, title, copies, *giveUp, kQueueDeadlineMs);
    }));
    QProgressDialog progress(QStringLiteral("프린터 '%1'로 인쇄하는 중입니다...").arg(queue),
                             QStringLiteral("취소"), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Print"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [giveUp] { *giveUp = true; });
    // The loop is entered only while the job still runs and quits on finished, keeping the
    // progress dialog and window responsive meanwhile.
    if (!watcher.isFinished())
        wait.exec();
    progress.reset();
    const PrintJobOutcome outcome = watcher.result();
    if (!outcome.printed)
        asker.tell(outcome.message, QStringLiteral("Print"), AskIcon::Warning);
    return outcome.printed;
}

} // namespace ortivue
