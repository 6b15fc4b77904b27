// The tooth chart as the capture window's slot menu and the memo dialog open it.
#include "capture/PictureFiler.h"
#include "capture/frmCaptureMemo.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"
#include "teeth/ToothChartView.h"
#include "teeth/frmToothChart.h"

#include "../capture/CaptureWindowStation.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace ortivue;

namespace {

// Once the tooth chart is up as the modal dialog, clicks `teeth` on it and accepts.
void answerChart(const QList<int>& teeth, bool accept = true)
{
    // Polls every 5 ms until frmToothChart is the active modal widget, because the chart is opened
    // by the trigger or click that follows and that call does not return until the dialog closes;
    // the clicks therefore have to come from this timer.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, teeth, accept] {
        auto* chart = qobject_cast<frmToothChart*>(QApplication::activeModalWidget());
        if (!chart)
            return;
        // The timer has no parent; once the chart is found, deleteLater both stops the polling and
        // frees it.
        poll->deleteLater();
        for (int tooth : teeth) {
            // A tooth that is not drawn on the current chart has an empty rectangle and is skipped
            // rather than clicked, which is how 55 is left out on the permanent chart later on.
            if (!chart->chart()->toothRect(tooth).isEmpty())
                QTest::mouseClick(chart->chart(), Qt::LeftButton, {},
                                  chart->chart()->toothRect(tooth).center().toPoint());
        }
        // With accept false the dialog is rejected, the way a user cancels it.
        if (accept)
            QTest::mouseClick(chart->okButton(), Qt::LeftButton);
        else
            chart->reject();
    });
    poll->start(5);
}

// Searches every QMenu under the window for an action with exactly this text, or returns nullptr.
QAction* menuEntry(QWidget* window, const QString& text)
{
    for (QMenu* menu : window->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

// Only direct children count, so a label of the same name further down inside the holder is not
// found.
QLabel* teethLabel(PictureBox* holder)
{
    return holder->findChild<QLabel*>(QStringLiteral("teethLabel"), Qt::FindDirectChildrenOnly);
}

} // namespace

class TeethInWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void slotMenuTagsTheSelectedSlotAndLabelsIt();
    void slotMenuWithoutSelectionTellsTheUser();
    void memoDialogTagsAFiledPictureInTheRegister();
};

void TeethInWindowsTest::slotMenuTagsTheSelectedSlotAndLabelsIt()
{
    test::Station station(false);
    frmCaptureOnly& window = station.open();
    station.fill(2, Qt::darkGreen);
    // A press on the holder selects slot 2, which the capture state records in Pic_Sel.
    test::press(window.Capture_Lead(2), QPoint(5, 5)); // selects it
    QCOMPARE(station.workstation.capture.Pic_Sel[2], kTrue);
    QAction* entry = menuEntry(&window, QStringLiteral("치아 지정"));
    QVERIFY(entry);

    answerChart({11, 46});
    entry->trigger();
    // The teeth are already stored when trigger returns, in the order they were clicked.
    QCOMPARE(station.workstation.capture.teeth[2], (QList<int>{11, 46}));
    QLabel* label = teethLabel(window.Capture_Lead(2));
    QVERIFY(label);
    // The label's visibility may change after the menu call returns, so it is polled.
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("치아 11, 46"));

    // A cancelled chart leaves the teeth.
    answerChart({21}, false);
    entry->trigger();
    QCOMPARE(station.workstation.capture.teeth[2], (QList<int>{11, 46}));

    // Clinics that count in Universal numbers read them so; the slot keeps FDI.
    {
        // QSettings writes its changes back when it is destroyed; the inner scope makes that
        // happen before the chart opens next.
        QSettings ini(station.workstation.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Teeth/Numbering"), QStringLiteral("Universal"));
    }
    answerChart({55});
    entry->trigger();
    // The chart opens on 11 and 46, nothing is clicked, and OK keeps those two.
    QCOMPARE(station.workstation.capture.teeth[2], (QList<int>{11, 46})); // 55 is not drawn on the permanent chart
    window.showSlotTeeth(2);
    // The stored FDI teeth 11 and 46 are shown in Universal numbering as 8 and 30.
    QCOMPARE(label->text(), QStringLiteral("치아 8, 30"));

    // A new picture in the slot takes over no teeth, and its holder shows none.
    window.setSlotPicture(2, test::plain(Qt::red));
    // A new picture in the slot drops the previous teeth.
    station.workstation.capture.newPictureIn(2);
    QVERIFY(station.workstation.capture.teeth[2].isEmpty());
    QTRY_VERIFY(!label->isVisible());
}

// Slot 1 holds a picture but is not selected, so the entry asks one question and tags nothing.
void TeethInWindowsTest::slotMenuWithoutSelectionTellsTheUser()
{
    test::Station station(false);
    frmCaptureOnly& window = station.open();
    station.fill(1, Qt::darkGreen);
    menuEntry(&window, QStringLiteral("치아 지정"))->trigger();
    QCOMPARE(station.asker.questions().size(), 1);
    QCOMPARE(station.asker.questions().first().text, QStringLiteral("치아를 지정할 그림을 선택하세요."));
    QVERIFY(station.workstation.capture.teeth[1].isEmpty());
}

// Files one picture under chart "55" on 20240102, opens the memo dialog on slot 1 and picks 36 and
// 37; the register must then hold two picture_tooth rows under the key "20240102^55^1" and one
// 'teeth' audit row.
void TeethInWindowsTest::memoDialogTagsAFiledPictureInTheRegister()
{
    test::ClinicFixture clinic(test::Backend::Sqlite);
    QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
    Workstation& ws = clinic.workstation();
    test::MemorySlots captureSlots(ws.capture);
    captureSlots.fill(1, Qt::yellow);
    {
        PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
        QVERIFY(filer.file({QStringLiteral("55"), QStringLiteral("환자"), QStringLiteral("20240102"), {}, {}})
                    .everySlotFiled());
    }
    ws.capture.Cur_ChtNo = QStringLiteral("55");
    ws.capture.Cur_Slot = 1;
    frmCaptureMemo memo(ws, nullptr);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    auto* text = memo.findChild<QLabel*>(QStringLiteral("TeethText"));
    auto* button = memo.findChild<QPushButton*>(QStringLiteral("TeethButton"));
    QVERIFY(text && button);
    // Before anything is chosen, the label shows the no-teeth text.
    QCOMPARE(text->text(), QStringLiteral("없음"));
    QCOMPARE(button->text(), QStringLiteral("치아 선택"));

    answerChart({36, 37});
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(text->text(), QStringLiteral("36, 37"));
    QCOMPARE(clinic.registerTable().column(
                 QStringLiteral("select tooth from picture_tooth where picture_key = '20240102^55^1' "
                                "order by tooth")),
             (QVariantList{36, 37}));
    QCOMPARE(clinic.registerTable()
                 .value(QStringLiteral("select count(*) from picture_audit where action = 'teeth'"))
                 .toInt(),
             1);
}

QTEST_MAIN(TeethInWindowsTest)
#include "TeethInWindowsTest.moc"
