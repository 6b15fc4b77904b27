// "치아별 검색" from the board: the patient's pictures of the chosen teeth, newest first.
#include "capture/BookmarkCopies.h"
#include "capture/PictureFiler.h"
#include "capture/frmBookMark.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"
#include "teeth/SlotTeeth.h"
#include "teeth/ToothChartView.h"
#include "teeth/frmToothChart.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ortivue;

namespace {

const QString kChartNo = QStringLiteral("777");

// Files pictures with the given teeth as one visit of the patient.
bool fileVisit(test::ClinicFixture& clinic, const QString& ymd, const QList<QList<int>>& teethPerPicture)
{
    Workstation& ws = clinic.workstation();
    test::MemorySlots captureSlots(ws.capture);
    for (int slot = 0; slot < CaptureState::kSlots; ++slot)
        ws.capture.clearSlot(slot);
    QString problem;
    for (int i = 0; i < teethPerPicture.size(); ++i) {
        captureSlots.fill(i + 1, QColor::fromHsv(40 * i, 200, 200));
        if (!setSlotTeeth(ws, i + 1, teethPerPicture.at(i), problem))
            return false;
    }
    PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
    return filer.file({kChartNo, QStringLiteral("환자"), ymd, {}, {}}).everySlotFiled();
}

void answerChart(const QList<int>& teeth)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, teeth] {
        auto* chart = qobject_cast<frmToothChart*>(QApplication::activeModalWidget());
        if (!chart)
            return;
        poll->deleteLater();
        for (int tooth : teeth)
            QTest::mouseClick(chart->chart(), Qt::LeftButton, {}, chart->chart()->toothRect(tooth).center().toPoint());
        QTest::mouseClick(chart->okButton(), Qt::LeftButton);
    });
    poll->start(5);
}

QStringList boardNames(frmOrtivue& board)
{
    QStringList names;
    for (int slot = BoardSlots::kFirst; slot <= BoardSlots::kLast; ++slot)
        if (!board.rules().name(slot).trimmed().isEmpty())
            names << board.rules().name(slot).trimmed();
    return names;
}

// The teeth on the holder of the board's picture `name`, or empty when none show.
QString teethShown(frmOrtivue& board, const QString& name)
{
    for (int slot = BoardSlots::kFirst; slot <= BoardSlots::kLast; ++slot) {
        if (board.rules().name(slot).trimmed() != name)
            continue;
        auto* label = board.Capture_Lead(slot)->findChild<QLabel*>(QStringLiteral("teethLabel"));
        return label && label->isVisible() ? label->text() : QString();
    }
    return QStringLiteral("(not on the board)");
}

} // namespace

class BoardToothSearchTest : public QObject {
    Q_OBJECT
private slots:
    void searchByToothFillsTheBoardNewestFirst();
};

void BoardToothSearchTest::searchByToothFillsTheBoardNewestFirst()
{
    test::ClinicFixture clinic(test::Backend::Sqlite);
    QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
    Workstation& ws = clinic.workstation();
    QVERIFY(fileVisit(clinic, QStringLiteral("20230101"), {{16}, {21}}));
    QVERIFY(fileVisit(clinic, QStringLiteral("20240101"), {{16, 17}, {}}));
    ws.globals.Title_Path = clinic.pictureFolder();

    QStringList toBookmarks;
    frmOrtivue::Links links;
    links.showInBookmarks = [&toBookmarks](const QStringList& paths) { toBookmarks = paths; };
    frmOrtivue board(ws, links);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    board.MaskEdBox1()->setText(kChartNo);

    // The board holds the pictures when its title folder is the picture folder.
    QCOMPARE(board.searchByTooth({16}), 2);
    QCOMPARE(boardNames(board), (QStringList{"777.202401011", "777.202301011"}));
    QVERIFY(toBookmarks.isEmpty());
    // Each holder is labelled with all the teeth of its picture.
    QTRY_COMPARE(teethShown(board, QStringLiteral("777.202401011")), QStringLiteral("치아 16, 17"));
    QTRY_COMPARE(teethShown(board, QStringLiteral("777.202301011")), QStringLiteral("치아 16"));

    // Through the button and the chart, as the user does it.
    QCOMPARE(board.toothSearchButton()->text(), QStringLiteral("치아별 검색"));
    answerChart({21});
    QTest::mouseClick(board.toothSearchButton(), Qt::LeftButton);
    QCOMPARE(boardNames(board), QStringList{"777.202301012"});
    QTRY_COMPARE(teethShown(board, QStringLiteral("777.202301012")), QStringLiteral("치아 21"));

    // A tooth without pictures is told and leaves the board.
    QCOMPARE(board.searchByTooth({48}), 0);
    QCOMPARE(clinic.asker().questions().last().text, QStringLiteral("선택한 치아(치아 48)의 그림이 없습니다."));
    QCOMPARE(boardNames(board), QStringList{"777.202301012"});

    // A board showing another folder hands the files to the bookmark window instead.
    ws.globals.Title_Path = clinic.dataDir();
    QCOMPARE(board.searchByTooth({17, 21}), 2);
    const QDir pictures(clinic.pictureFolder());
    QCOMPARE(toBookmarks, (QStringList{pictures.filePath("777.202401011"), pictures.filePath("777.202301012")}));

    // The bookmark window labels its holders the same way.
    BookmarkCopies copies;
    frmBookMark bookmarks(ws, copies, {});
    bookmarks.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bookmarks));
    bookmarks.replaceWithFiles(toBookmarks);
    const QStringList expected = {QStringLiteral("치아 16, 17"), QStringLiteral("치아 21")};
    for (int k = 0; k < expected.size(); ++k) {
        QTRY_VERIFY(bookmarks.BookMarkPic(k)->holdsPicture());
        auto* label = bookmarks.BookMarkPic(k)->findChild<QLabel*>(QStringLiteral("teethLabel"));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), expected[k]);
    }
    auto* none = bookmarks.BookMarkPic(2)->findChild<QLabel*>(QStringLiteral("teethLabel"));
    QVERIFY(!none || !none->isVisible());
}

QTEST_MAIN(BoardToothSearchTest)
#include "BoardToothSearchTest.moc"
