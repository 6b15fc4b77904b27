#include "capture/BookmarkCopies.h"
#include "capture/frmBookMark.h"
#include "history/PictureHistory.h"
#include "platform/picture/PictureFile.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"
#include "viewer/frmChtNoSer.h"
#include "viewer/frmDentalTitle.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"
#include "workstation/RegisterChanges.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

const QString kYmd = QStringLiteral("20240315");

// Another workstation on the same register and picture folder: a process of its own that
// files `count` pictures for `chartNo` through the program's own filing.
bool fileFromAnotherProcess(ClinicFixture& clinic, const QString& chartNo, int count, QString& why,
                            const QString& smallTitle = {})
{
    QProcess process;
    QStringList arguments{clinic.registerLocation(), clinic.personLocation(), clinic.pictureFolder(),   chartNo, kYmd,
                          QString::number(count),    QStringLiteral("다른"),  QStringLiteral("#20a040")};
    if (!smallTitle.isEmpty())
        arguments << smallTitle;
    process.start(FILING_HELPER, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        why = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

QStringList listed(frmOrtivue& board)
{
    QStringList names;
    for (int row = 0; row < board.vaSpread3()->rowCount(); ++row)
        names << board.vaSpread3()->item(row, 0)->text();
    return names;
}

QStringList listed(const QListWidget& list)
{
    QStringList names;
    for (int row = 0; row < list.count(); ++row)
        names << list.item(row)->text();
    return names;
}

bool marked(const frmOrtivue& board, int slot)
{
    const QLabel* label = board.nameLabel(slot);
    return label->isVisible() && label->text().startsWith(QStringLiteral("바뀐 그림"));
}

int shownPictures(const frmBookMark& window)
{
    int count = 0;
    for (int k = 0; k < frmBookMark::kPictures; ++k)
        count += window.BookMarkPic(k)->holdsPicture();
    return count;
}

QString activeName(const frmOrtivue& board)
{
    const int row = board.activeRow();
    return row < 0 ? QString() : board.fileList().at(row).name;
}

} // namespace

class LiveRefreshWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The board's search list was opened before another workstation filed: the new pictures
    // show without closing anything, and the file the user had picked stays picked.
    void theBoardsListShowsPicturesFiledElsewhere_data() { test::addBackendRows(); }
    void theBoardsListShowsPicturesFiledElsewhere()
    {
        ORTIVUE_FRESH_CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        auto board = std::make_unique<frmOrtivue>(ws, frmOrtivue::Links{});
        board->show();
        QVERIFY(QTest::qWaitForWindowExposed(board.get()));
        board->OrtivuePanel_Click();
        QCOMPARE(board->vaSpread3()->rowCount(), 0);
        if (backend == Backend::Postgres)
            QTRY_VERIFY(ws.registerChanges().listening());

        QString why;
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("R1"), 2, why), qPrintable(why));
        const QStringList firstTwo{"R1." + kYmd + "1", "R1." + kYmd + "2"};
        QTRY_COMPARE(listed(*board), firstTwo);

        board->setActiveRow(1);
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("A0"), 1, why), qPrintable(why));
        QTRY_COMPARE(listed(*board), QStringList{"A0." + kYmd + "1"} + firstTwo);
        QCOMPARE(activeName(*board), firstTwo.last());
    }

    // A picture on the board whose file another workstation has since saved over is marked,
    // so the old picture is not taken for the new one; its neighbour stays unmarked.
    void aBoardSlotWhoseFileWasReplacedIsMarked_data() { test::addBackendRows(); }
    void aBoardSlotWhoseFileWasReplacedIsMarked()
    {
        ORTIVUE_FRESH_CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        QString why;
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("R2"), 2, why), qPrintable(why));
        auto board = std::make_unique<frmOrtivue>(ws, frmOrtivue::Links{});
        board->show();
        QVERIFY(QTest::qWaitForWindowExposed(board.get()));
        const QString first = "R2." + kYmd + "1";
        const QString second = "R2." + kYmd + "2";
        QCOMPARE(board->rules().place({{1, first}, {2, second}}).size(), 2);
        if (backend == Backend::Postgres)
            QTRY_VERIFY(ws.registerChanges().listening());
        QVERIFY(!marked(*board, 1));

        // The other workstation's save over the file, through its picture history.
        PictureHistory other(ws.db(), clinic.registerLocation(), clinic.pictureFolder(),
                             HistoryIdentity{QStringLiteral("chair-2"), QStringLiteral("nurse")});
        QImage blue(64, 48, QImage::Format_RGB888);
        blue.fill(Qt::blue);
        QString problem;
        int error = 0;
        QVERIFY(other.replaceFile(
            QDir(clinic.pictureFolder()).filePath(first),
            [&blue](const QString& path) { return savePictureJpeg(Picture(blue), path, 2); },
            AuditEntry{AuditAction::Overwrite, QStringLiteral("R2"), {}, {}, {}, {}}, problem, error));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QTRY_VERIFY(marked(*board, 1));
        QVERIFY(!marked(*board, 2));
    }

    // The visit picker lists the dates and pictures again when another workstation files for
    // the patient it shows; the chosen date stays chosen.
    void theVisitPickerListsPicturesFiledElsewhere_data() { test::addBackendRows(); }
    void theVisitPickerListsPicturesFiledElsewhere()
    {
        ORTIVUE_FRESH_CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        QString why;
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("V1"), 1, why), qPrintable(why));
        test::MemorySlots captureSlots(ws.capture);
        frmChtNoSer picker(ws, captureSlots);
        picker.show();
        picker.chartNoBox()->setText(QStringLiteral("V1"));
        picker.listDates();
        picker.dateGrid()->setCurrentCell(1, 0);
        QCOMPARE(listed(*picker.pictureList()), QStringList{"V1." + kYmd + "1"});
        picker.pictureList()->setCurrentRow(0);
        if (backend == Backend::Postgres)
            QTRY_VERIFY(ws.registerChanges().listening());

        // The user has begun to type another patient meanwhile.
        picker.chartNoBox()->setText(QStringLiteral("V"));
        const QString typed = picker.chartNoBox()->text();
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("V1"), 2, why), qPrintable(why));
        QTRY_COMPARE(listed(*picker.pictureList()),
                     (QStringList{"V1." + kYmd + "1", "V1." + kYmd + "2", "V1." + kYmd + "3"}));
        QCOMPARE(picker.dateGrid()->currentRow(), 1);
        QCOMPARE(picker.pictureList()->currentRow(), 0);
        QCOMPARE(picker.chartNoBox()->text(), typed);
    }

    // The bookmark window's search result follows the patient's pictures filed elsewhere,
    // although the user has picked another patient in the meantime. The newest pictures come
    // first, so the page's pictures moved: the picked one is let go rather than a highlight
    // left on a picture the user never picked.
    void theBookmarkWindowShowsPicturesFiledElsewhere_data() { test::addBackendRows(); }
    void theBookmarkWindowShowsPicturesFiledElsewhere()
    {
        ORTIVUE_FRESH_CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        QString why;
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("B1"), 1, why), qPrintable(why));
        BookmarkCopies copies;
        frmBookMark window(ws, copies, frmBookMark::Links{});
        window.show();
        ws.program.Sel_ChtNo = QStringLiteral("B1");
        ws.program.Sel_Ymd = kYmd;
        window.BookMark_Search();
        QCOMPARE(shownPictures(window), 1);
        window.toggleSelection(0);
        QVERIFY(window.BookMarkPic(0)->isSelected());
        if (backend == Backend::Postgres)
            QTRY_VERIFY(ws.registerChanges().listening());

        ws.program.Sel_ChtNo = QStringLiteral("X9");
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("B1"), 2, why), qPrintable(why));
        QTRY_COMPARE(shownPictures(window), 3);
        QCOMPARE(ws.program.Sel_ChtNo, QStringLiteral("X9"));
        QVERIFY(!window.BookMarkPic(0)->isSelected());
        QCOMPARE(ws.globals.BookMark_Sel[0], qint16(0));
    }

    // The title window's open small title lists the pictures another workstation files under
    // it; the entry in view stays in view and an entry the user took off stays off.
    void theTitleWindowListsPicturesFiledElsewhere_data() { test::addBackendRows(); }
    void theTitleWindowListsPicturesFiledElsewhere()
    {
        ORTIVUE_FRESH_CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        const QString titleRow = QStringLiteral(
            "insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
            "values (?, ?, '20200101', 0, 'jpg', ' ', ?, 0, 0, ' ', ' ', ' ')");
        QVERIFY(clinic.registerTable().exec(titleRow, {QStringLiteral("+Front"), QStringLiteral(" "), 1}));
        QVERIFY(clinic.registerTable().exec(titleRow, {QStringLiteral("-Smile"), QStringLiteral("FRONT"), 2}));
        QString why;
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("T1"), 2, why, QStringLiteral("Smile")),
                 qPrintable(why));

        frmDentalTitle titles(ws, frmDentalTitle::Links{});
        titles.show();
        titles.openSmallTitle(QStringLiteral("Smile"));
        QListWidget* list = titles.List1();
        const QString first = "T1." + kYmd + "1";
        const QString second = "T1." + kYmd + "2";
        QCOMPARE(listed(*list), (QStringList{first, second}));
        // The user's double-click takes an entry off the list.
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); // the press the double-click follows
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(listed(*list), QStringList{second});
        list->setCurrentRow(0);
        if (backend == Backend::Postgres)
            QTRY_VERIFY(ws.registerChanges().listening());

        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("T2"), 1, why, QStringLiteral("Smile")),
                 qPrintable(why));
        QTRY_COMPARE(listed(*list).size(), 2);
        QVERIFY(listed(*list).contains("T2." + kYmd + "1"));
        QVERIFY(!listed(*list).contains(first));
        QCOMPARE(list->currentItem()->text(), second);
    }
};

QTEST_MAIN(LiveRefreshWindowTest)
#include "LiveRefreshWindowTest.moc"
