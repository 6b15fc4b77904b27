// Printing through a real CUPS scheduler: a private one with a cups-pdf queue, whose
// printed files are read back as a reader of the paper would see it.
#include "platform/ask/ScriptedAsker.h"
#include "platform/print/CupsQueue.h"
#include "platform/print/PrintJobOutcome.h"
#include "platform/sheet/SheetPrinting.h"
#include "report/PrintDlg.h"
#include "report/SampleSheet.h"
#include "support/CupsServer.h"
#include "support/DetailedPicture.h"
#include "support/PdfProbe.h"
#include "support/TempFolder.h"
#include "viewer/BoardPrintSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <unistd.h>
#include <memory>

using namespace ortivue;
using namespace ortivue::test;

// Each test prints through the private CUPS scheduler started in initTestCase. The whole class is
// skipped when no scheduler can be started here.
class QueuePrintTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CupsServer> server_;
    // Records every message the print dialog shows; a print that succeeds shows none.
    ScriptedAsker asker_;
    // Handed to each print dialog; index 3 is the one the preview shows at 75 percent.
    qint16 zoomIndex_ = 3;
    // Title of the latest print, used to find its printed file and later delete it.
    QString title_;
    int printCount_ = 0;

    // A report sheet with four sample pictures, so a printed report holds four images.
    static Sheet reportSheet()
    {
        QList<Picture> pictures;
        for (int i = 0; i < 4; ++i)
            pictures.append(sampleCameraPicture({640, 480}, i));
        return sampleReportSheet(pictures);
    }

    // A fresh job title per print, so the printed file is told apart from any other.
    QString nextTitle() { return title_ = QStringLiteral("ortivue-test-%1-%2").arg(getpid()).arg(++printCount_); }

    // A printer set to a queue, as "Printer Setup" leaves it.
    std::unique_ptr<QPrinter> printerFor(const QString& queue)
    {
        // With a queue name set, the output format stays native, which the tests check, so the job
        // goes to the named queue rather than to a file that Qt writes itself.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPrinterName(queue);
        printer->setDocName(nextTitle());
        return printer;
    }

    // Presses "Print" in the print dialog as a user would; answers whether it closed as printed.
    bool pressPrint(Sheet& sheet, QPrinter& printer)
    {
        // The dialog is shown rather than run modally, so the click on Command2 returns to this
        // code; result() is Accepted only if the dialog closed as printed.
        PrintDlg dialog(&sheet, printer, zoomIndex_, nullptr, asker_);
        dialog.show();
        QTest::mouseClick(dialog.Command2, Qt::LeftButton);
        return dialog.result() == QDialog::Accepted;
    }

    // Text of the last message shown, or empty; it serves as the failure text of checks.
    QString lastTold() const { return asker_.questions().isEmpty() ? QString() : asker_.questions().last().text; }

private slots:
    void initTestCase()
    {
        // Skips every test, giving the reason, when no private scheduler can run.
        if (const QString why = cupsServerUnavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        server_ = std::make_unique<CupsServer>();
        QVERIFY2(server_->ok(), qPrintable(server_->error()));
        // Every CUPS client in this process, Qt's printer list included, asks the private
        // scheduler: set before the first one asks.
        qputenv("CUPS_SERVER", server_->address().toLatin1());
        // addPdfQueue returns an empty string on success and an error text otherwise, like
        // stopQueue and removeQueue below.
        QCOMPARE(server_->addPdfQueue(QStringLiteral("OrtivuePDF")), QString());
    }

    void init() { asker_.clear(); }

    // Deletes the printed file of the last title after each test, so a later test or run does not
    // find it.
    void cleanup()
    {
        if (!title_.isEmpty())
            CupsServer::removePrinted(title_);
    }

    // Command4 opens the system print dialog. A zero-delay timer runs inside its modal loop,
    // gathers the entries of every combo box and rejects the dialog, so the listing is checked
    // without printing and without any message.
    void thePrinterSetupListsTheQueue()
    {
        QVERIFY(QPrinterInfo::availablePrinterNames().contains(QStringLiteral("OrtivuePDF")));
        Sheet sheet = reportSheet();
        QPrinter printer;
        PrintDlg dialog(&sheet, printer, zoomIndex_, nullptr, asker_);
        QStringList listed;
        QTimer::singleShot(0, this, [&listed] {
            auto* system = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!system)
                return;
            for (QComboBox* box : system->findChildren<QComboBox*>())
                for (int i = 0; i < box->count(); ++i)
                    listed << box->itemText(i);
            system->reject();
        });
        QTest::mouseClick(dialog.Command4, Qt::LeftButton);
        QVERIFY2(listed.contains(QStringLiteral("OrtivuePDF")), qPrintable(listed.join(QLatin1Char(','))));
        QVERIFY(asker_.questions().isEmpty());
    }

    void aSheetPrintsOnTheQueue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pictures");
        QTest::newRow("report") << "report" << 1 << "ChtNo : 10023" << 4;
        QTest::newRow("board sheet") << "board" << 1 << "1001.20261215" << 5;
    }
    void aSheetPrintsOnTheQueue()
    {
        QFETCH(QString, kind);
        QFETCH(int, pages);
        QFETCH(QString, text);
        QFETCH(int, pictures);
        TempFolder folder;
        Sheet sheet;
        if (kind == QLatin1String("report")) {
            sheet = reportSheet();
        } else {
            QStringList names;
            for (int i = 1; i <= pictures; ++i) {
                // Name i is the base name with i appended, so the five files get distinct names,
                // and the text the row expects is the fifth name.
                names << QStringLiteral("1001.2026121%1").arg(i);
                QVERIFY(writeDetailedJpeg(folder.file(names.last()), {320, 240}));
            }
            sheet = boardPrintSheet(BoardPrintGrid::cells(folder.path(), names));
        }
        const auto printer = printerFor(QStringLiteral("OrtivuePDF"));
        QCOMPARE(printer->outputFormat(), QPrinter::NativeFormat);
        QVERIFY2(pressPrint(sheet, *printer), qPrintable(lastTold()));
        QVERIFY2(asker_.questions().isEmpty(), qPrintable(lastTold()));
        // Printed means the queue has handed the job on: cups-pdf's file is there.
        const QStringList printed = CupsServer::printedFiles(title_);
        // Exactly one file carries this test's title: the job's own output.
        QCOMPARE(printed.size(), 1);
        QCOMPARE(PdfProbe::pageCount(printed.first()), pages);
        QVERIFY2(PdfProbe::text(printed.first()).contains(text), qPrintable(PdfProbe::text(printed.first())));
        QCOMPARE(PdfProbe::imageCount(printed.first()), pictures);
    }

    void aStoppedOrMissingQueuePrintsNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("told");
        QTest::newRow("stopped") << "stop" << "멈춰 있어 인쇄하지 않았습니다";
        QTest::newRow("removed") << "remove" << "찾을 수 없습니다";
    }
    // A queue that was chosen and then stopped or removed before Print refuses the job. The dialog
    // is not accepted, one message names the queue and the row's reason, and no file is printed.
    void aStoppedOrMissingQueuePrintsNothing()
    {
        QFETCH(QString, change);
        QFETCH(QString, told);
        // The queue name carries the row's change, so each row works on its own queue.
        const QString queue = QStringLiteral("Ortivue%1").arg(change);
        QCOMPARE(server_->addPdfQueue(queue), QString());
        // The user chose the queue; then it was stopped or taken away before "Print".
        const auto printer = printerFor(queue);
        QCOMPARE(printer->outputFormat(), QPrinter::NativeFormat);
        QCOMPARE(change == QLatin1String("stop") ? server_->stopQueue(queue) : server_->removeQueue(queue), QString());
        Sheet sheet = reportSheet();
        QVERIFY(!pressPrint(sheet, *printer));
        QCOMPARE(asker_.questions().size(), 1);
        QVERIFY2(lastTold().contains(told), qPrintable(lastTold()));
        QVERIFY2(lastTold().contains(queue), qPrintable(lastTold()));
        QVERIFY(CupsServer::printedFiles(title_).isEmpty());
        // The removed row's queue is already gone; the stopped one is removed here so it does not
        // stay on the server.
        if (change == QLatin1String("stop"))
            server_->removeQueue(queue);
    }

    // A job already on its way when the queue stops or goes is not taken for printed.
    void aJobWhoseQueueStopsOrGoesIsNotPrinted()
    {
        // The queue is stopped before the job is sent, so the job waits. followPrintJob then
        // reports it as not printed with the stopped message, and after the queue is removed it
        // reports it as not printed again, with another message.
        const QString queue = QStringLiteral("OrtivueMidJob");
        QCOMPARE(server_->addPdfQueue(queue), QString());
        QCOMPARE(server_->stopQueue(queue), QString());
        TempFolder folder;
        const QString pdf = folder.file(QStringLiteral("pages.pdf"));
        QCOMPARE(writeSheetPdf(reportSheet(), pdf), QString());
        CupsQueue cups(queue);
        QString error;
        // sendPdf returns the job id, which is above zero on success, and fills error otherwise.
        const int job = cups.sendPdf(pdf, nextTitle(), 1, error);
        QVERIFY2(job > 0, qPrintable(error));
        // giveUp is never set, so each follow runs until it reaches an outcome or its limit of
        // 10000.
        const std::atomic_bool giveUp = false;
        const PrintJobOutcome stopped = followPrintJob(cups, job, giveUp, 10000);
        QVERIFY(!stopped.printed);
        QVERIFY2(stopped.message.contains(QStringLiteral("멈춰 인쇄하지 못했습니다")), qPrintable(stopped.message));

        QCOMPARE(server_->removeQueue(queue), QString());
        const PrintJobOutcome gone = followPrintJob(cups, job, giveUp, 10000);
        QVERIFY(!gone.printed);
        QVERIFY2(gone.message.contains(QStringLiteral("인쇄되지 않았습니다")), qPrintable(gone.message));
        QVERIFY(CupsServer::printedFiles(title_).isEmpty());
    }
};

QTEST_MAIN(QueuePrintTest)
#include "QueuePrintTest.moc"
