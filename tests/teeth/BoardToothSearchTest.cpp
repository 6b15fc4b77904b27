// "치아별 검색" from the board: the patient's pictures of the chosen teeth, newest first.
#include "capture/PictureFiler.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"
#include "teeth/SlotTeeth.h"
#include "teeth/ToothChartView.h"
#include "teeth/frmToothChart.h"
#include "viewer/frmOrtivue.h"

#include <QApplication>
#include <QDir>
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

    // Through the button and the chart, as the user does it.
    QCOMPARE(board.toothSearchButton()->text(), QStringLiteral("치아별 검색"));
    answerChart({21});
    QTest::mouseClick(board.toothSearchButton(), Qt::LeftButton);
    QCOMPARE(boardNames(board), QStringList{"777.202301012"});

    // A tooth without pictures is told and leaves the board.
    QCOMPARE(board.searchByTooth({48}), 0);
    QCOMPARE(clinic.asker().questions().last().text, QStringLiteral("선택한 치아(치아 48)의 그림이 없습니다."));
    QCOMPARE(boardNames(board), QStringList{"777.202301012"});

    // A board showing another folder hands the files to the bookmark window instead.
    ws.globals.Title_Path = clinic.dataDir();
    QCOMPARE(board.searchByTooth({17, 21}), 2);
    const QDir pictures(clinic.pictureFolder());
    QCOMPARE(toBookmarks, (QStringList{pictures.filePath("777.202401011"), pictures.filePath("777.202301012")}));
}

QTEST_MAIN(BoardToothSearchTest)
#include "BoardToothSearchTest.moc"
