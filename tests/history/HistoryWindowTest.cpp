/*
 * Drives the picture history window with simulated clicks on a clinic holding two versions of one
 * picture, then checks the version, recycle and audit tables and the files on disk. Most tests run
 * once per backend row; the printed history runs on SQLite only and saves its print preview as a
 * PDF that is read back as text. Typed inputs and answers come from the clinic's scripted asker,
 * which each test fills before the click that asks.
 */
#include "TwoVersionClinic.h"
#include "history/PictureVersions.h"
#include "history/frmPictureHistory.h"
#include "platform/sheet/Sheet.h"
#include "report/frmSpreadPreview.h"
#include "support/PdfProbe.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace ortivue;
using test::Backend;
using test::bytesOf;
using test::TwoVersionClinic;

namespace {

// Scrolls first because visualItemRect gives where the item is drawn now; the click on the centre
// of column 1 selects the row.
void clickRow(QTableWidget* table, int row)
{
    table->scrollToItem(table->item(row, 1));
    const QRect cell = table->visualItemRect(table->item(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// A missing item gives an empty string, so the list has one entry per row.
QStringList column(QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

} // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoringTheOlderVersionWithAClick_data() { test::addBackendRows(); }
    // Row 0 is the current version and row 1 the older one; column 6 shows the first 12 hex digits
    // of the content hash, so the restore can be checked by hash as well as by bytes.
    void restoringTheOlderVersionWithAClick()
    {
        TWO_VERSIONS(filed);
        frmPictureHistory window(filed.ws(), TwoVersionClinic::kChartNo, filed.path(), {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget* versions = window.versionTable();
        QCOMPARE(versions->rowCount(), 2);
        QCOMPARE(versions->item(0, 1)->text(), QStringLiteral("현재"));
        QVERIFY(!versions->item(1, 0)->icon().isNull()); // the older version's small preview
        QCOMPARE(versions->item(1, 6)->text(), sha256Of(filed.first).left(12));
        QCOMPARE(versions->item(1, 3)->text(), filed.history().identity().host);

        // Selects the older version, which the restore button then acts on.
        clickRow(versions, 1);
        QTest::mouseClick(window.restoreButton(), Qt::LeftButton);

        // The restore writes the first version's bytes back and adds a new current row, so the
        // table still has two rows with the two hashes swapped.
        QCOMPARE(bytesOf(filed.path()), filed.first);
        QCOMPARE(filed.auditCount(QStringLiteral("restore")), 1);
        QCOMPARE(versions->rowCount(), 2);
        QCOMPARE(versions->item(0, 2)->text(), QStringLiteral("복원 (restore)"));
        QCOMPARE(versions->item(0, 6)->text(), sha256Of(filed.first).left(12));
        QCOMPARE(versions->item(1, 6)->text(), sha256Of(filed.second).left(12));
        // The audit table lists actions oldest first.
        QCOMPARE(column(window.auditTable(), 1), (QStringList{"저장 (file)", "다시 저장 (re-file)", "복원 (restore)"}));
        // A restore picked from the table asks nothing.
        QVERIFY(filed.clinic.asker().questions().isEmpty());
    }

    void restoringADeletedPictureAndEmptyingWithClicks_data() { test::addBackendRows(); }
    // The picture is recycled through PictureHistory before the window opens, so the recycle table
    // is filled on its first load.
    void restoringADeletedPictureAndEmptyingWithClicks()
    {
        TWO_VERSIONS(filed);
        PictureHistory history = filed.history();
        QString problem;
        QVERIFY(history.recycleFile(filed.path(), problem));
        frmPictureHistory window(filed.ws(), TwoVersionClinic::kChartNo, filed.path(), {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(column(window.recycledTable(), 1), QStringList{filed.name()});

        // Emptying asks how old, then confirms; nothing is old enough yet.
        ScriptedAsker& asker = filed.clinic.asker();
        // The input answers how many days old a recycled file must be; at 30 days the freshly
        // recycled file stays and no confirmation is asked, which the single input request shows.
        asker.queueInput(QStringLiteral("30"));
        QTest::mouseClick(window.emptyButton(), Qt::LeftButton);
        QCOMPARE(asker.inputRequests().size(), 1);
        QCOMPARE(window.recycledTable()->rowCount(), 1);

        clickRow(window.recycledTable(), 0);
        QTest::mouseClick(window.restoreButton(), Qt::LeftButton);
        // The restored bytes are those of the second filing, the content the file had when it was
        // recycled.
        QCOMPARE(bytesOf(filed.path()), filed.second);
        QCOMPARE(window.recycledTable()->rowCount(), 0);
        QCOMPARE(column(window.auditTable(), 1).last(), QStringLiteral("복원 (restore)"));

        // Deleted again and emptied with no days to wait: the file is gone for good, on record.
        QVERIFY(history.recycleFile(filed.path(), problem));
        // The recycle happened outside the window, so its tables are filled again before emptying.
        window.refresh();
        // Zero days makes every recycled file old enough, and the queued Yes confirms the
        // emptying.
        asker.queueInput(QStringLiteral("0"));
        asker.queueAnswer(AskAnswer::Yes);
        QTest::mouseClick(window.emptyButton(), Qt::LeftButton);
        QCOMPARE(window.recycledTable()->rowCount(), 0);
        QVERIFY(QDir(PictureVersions::recycleFolder(filed.clinic.pictureFolder())).isEmpty(QDir::Files));
        QCOMPARE(filed.auditCount(QStringLiteral("empty-recycle")), 1);
    }

    void thePrintedHistoryHoldsThePictureAndItsActions()
    {
        // Skips the test unless the SQLite backend is available.
        ORTIVUE_REQUIRE_BACKEND(Backend::Sqlite);
        TwoVersionClinic filed(Backend::Sqlite);
        QVERIFY2(filed.clinic.ok(), qPrintable(filed.clinic.error()));
        QVERIFY(filed.fileTwoVersions());
        PictureHistory history = filed.history();
        QString problem;
        // Returns 1 here; this delete must appear among the printed actions.
        QCOMPARE(history.deleteVisitPicture(TwoVersionClinic::kChartNo, TwoVersionClinic::kYmd,
                                            TwoVersionClinic::kYmd + u'1', problem),
                 1);

        // As the workstation wires it: the print preview, saved as a PDF.
        frmPictureHistory::Links links;
        // Stands in for the workstation's print link: a modal preview whose PDF name is built from
        // the chart number, today's date and "history".
        links.printPreview = [&filed](Sheet& sheet, const QString& chartNo) {
            frmSpreadPreview preview(filed.ws(), QApplication::activeWindow());
            preview.SourceSpread = &sheet;
            preview.setPdfName(chartNo, QDate::currentDate(), QStringLiteral("history"));
            preview.exec();
        };
        frmPictureHistory window(filed.ws(), TwoVersionClinic::kChartNo, filed.path(), links);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString pdf = QDir(filed.clinic.dataDir()).filePath(QStringLiteral("history.pdf"));
        bool saved = false;
        // The preview's exec() blocks inside the click below, so this runs from the event loop,
        // retrying every 20 ms for up to 500 tries until the preview is the active modal widget.
        // It queues the PDF path as the answer to the save prompt, saves, and closes the preview
        // so exec() and the click return.
        std::function<void(int)> inPreview = [&](int triesLeft) {
            auto* preview = qobject_cast<frmSpreadPreview*>(QApplication::activeModalWidget());
            if (!preview) {
                if (triesLeft > 0)
                    QTimer::singleShot(20, [&, triesLeft] { inPreview(triesLeft - 1); });
                return;
            }
            filed.clinic.asker().queueInput(pdf);
            preview->saveAsPdf();
            saved = true;
            preview->close();
        };
        // Scheduled before the click, so the first try runs once the preview's modal loop
        // processes events.
        QTimer::singleShot(0, [&] { inPreview(500); });
        QTest::mouseClick(window.printButton(), Qt::LeftButton);
        // Stays false if the preview never appeared within the tries.
        QVERIFY(saved);

        // The title, file name, visit date followed by a caret, the three actions and the hash
        // prefix must all appear in the PDF's text.
        const QString text = test::PdfProbe::text(pdf);
        QVERIFY2(text.contains(QStringLiteral("그림 이력")), qPrintable(text));
        QVERIFY(text.contains(filed.name()));
        QVERIFY(text.contains(TwoVersionClinic::kYmd + u'^'));
        for (const QString& action :
             {QStringLiteral("저장 (file)"), QStringLiteral("다시 저장 (re-file)"), QStringLiteral("삭제 (delete)")})
            QVERIFY2(text.contains(action), qPrintable(action));
        QVERIFY(text.contains(sha256Of(filed.first).left(12)));
    }
};

QTEST_MAIN(HistoryWindowTest)
#include "HistoryWindowTest.moc"
