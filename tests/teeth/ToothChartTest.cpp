/*
 * Drives frmToothChart with real mouse clicks and checks chosen() and the caption afterwards. act
 * turns a short word into a click on the deciduous toggle, the clear, arch or quadrant buttons, or
 * a point on the ToothChartView, and returns false when a tooth is not drawn. The table-driven
 * rows cover toggling single teeth, filling and releasing quadrants and arches, mixing dentitions,
 * the midline gap and clearing. Other tests check that every drawn tooth is hit at its centre,
 * that the dialog opens on the dentition of the teeth it is given, and that Universal numbering
 * changes only the caption.
 */
#include "teeth/ToothChartView.h"
#include "teeth/frmToothChart.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace ortivue;

namespace {

// Clicks what `action` names: "11" a tooth, "q1".."q4" a quadrant, "upper"/"lower" an arch,
// "deciduous" the toggle, "clear" the release button, "midline" the gap between the halves.
bool act(frmToothChart& dialog, const QString& action)
{
    ToothChartView* chart = dialog.chart();
    if (action == QLatin1String("deciduous")) {
        // Clicks 4 pixels from the toggle's left edge at half its height, which lies inside the
        // check box.
        QTest::mouseClick(dialog.deciduousToggle(), Qt::LeftButton, {},
                          QPoint(4, dialog.deciduousToggle()->height() / 2));
        return true;
    }
    if (action == QLatin1String("clear")) {
        QTest::mouseClick(dialog.clearButton(), Qt::LeftButton);
        return true;
    }
    if (action == QLatin1String("upper") || action == QLatin1String("lower")) {
        QTest::mouseClick(dialog.archButton(action == QLatin1String("upper")), Qt::LeftButton);
        return true;
    }
    if (action.startsWith(u'q')) {
        // The digit after "q" is the quadrant number, so "q2" clicks quadrant button 2.
        QTest::mouseClick(dialog.quadrantButton(action.mid(1).toInt()), Qt::LeftButton);
        return true;
    }
    if (action == QLatin1String("midline")) {
        // The midline is clicked at half the width and a quarter of the height, between the two
        // upper quadrants, where the rows expect no tooth.
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, chart->height() / 4));
        return true;
    }
    // Any other word is read as a tooth number; when its rectangle is empty the tooth is not
    // drawn, nothing is clicked, and false fails the row with that word.
    const QRectF box = chart->toothRect(action.toInt());
    if (box.isEmpty())
        return false;
    QTest::mouseClick(chart, Qt::LeftButton, {}, box.center().toPoint());
    return true;
}

} // namespace

class ToothChartTest : public QObject {
    Q_OBJECT
private slots:
    void clicksChooseTeeth_data();
    void clicksChooseTeeth();
    void everyShownToothIsClickableAtItsCentre();
    void opensOnTheTeethGivenAndAccepts();
    void universalNumberingOnlyChangesWhatIsShown();
};

// Each row has the teeth the dialog opens on, the clicks, the sorted teeth expected, and the
// caption; an empty caption means the caption is not checked.
void ToothChartTest::clicksChooseTeeth_data()
{
    QTest::addColumn<QList<int>>("start");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QString>("caption");
    QTest::newRow("two teeth") << QList<int>{} << QStringList{"11", "46"} << QList<int>{11, 46}
                               << QStringLiteral("선택한 치아: 11, 46");
    QTest::newRow("second click releases")
        << QList<int>{} << QStringList{"11", "46", "11"} << QList<int>{46} << QStringLiteral("선택한 치아: 46");
    QTest::newRow("quadrant") << QList<int>{} << QStringList{"q2"} << QList<int>{21, 22, 23, 24, 25, 26, 27, 28}
                              << QString();
    // A quadrant with only some teeth chosen gets filled rather than released.
    QTest::newRow("quadrant fills a partly chosen one")
        << QList<int>{} << QStringList{"44", "q4"} << QList<int>{41, 42, 43, 44, 45, 46, 47, 48} << QString();
    // The second q2 releases quadrant 2 only; the 11 chosen before stays.
    QTest::newRow("quadrant twice releases it, keeps others")
        << QList<int>{} << QStringList{"11", "q2", "q2"} << QList<int>{11} << QString();
    QTest::newRow("lower arch") << QList<int>{} << QStringList{"lower"}
                                << QList<int>{31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48}
                                << QString();
    QTest::newRow("deciduous tooth beside a permanent one")
        << QList<int>{} << QStringList{"16", "deciduous", "55"} << QList<int>{16, 55}
        << QStringLiteral("선택한 치아: 16, 55");
    QTest::newRow("deciduous upper arch") << QList<int>{} << QStringList{"deciduous", "upper"}
                                          << QList<int>{51, 52, 53, 54, 55, 61, 62, 63, 64, 65} << QString();
    QTest::newRow("deciduous quadrant") << QList<int>{} << QStringList{"deciduous", "q3"}
                                        << QList<int>{71, 72, 73, 74, 75} << QString();
    QTest::newRow("the midline gap is no tooth")
        << QList<int>{} << QStringList{"21", "midline"} << QList<int>{21} << QString();
    QTest::newRow("release all") << QList<int>{11, 85} << QStringList{"clear"} << QList<int>{}
                                 << QStringLiteral("선택한 치아: 없음");
}

void ToothChartTest::clicksChooseTeeth()
{
    QFETCH(QList<int>, start);
    QFETCH(QStringList, clicks);
    QFETCH(QList<int>, chosen);
    QFETCH(QString, caption);
    frmToothChart dialog(start);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("치아 선택"));
    for (const QString& click : std::as_const(clicks))
        QVERIFY2(act(dialog, click), qPrintable(click));
    QCOMPARE(dialog.chosen(), chosen);
    // Rows without a caption skip that check.
    if (!caption.isEmpty())
        QCOMPARE(dialog.chosenLabel()->text(), caption);
}

void ToothChartTest::everyShownToothIsClickableAtItsCentre()
{
    for (const bool deciduous : {false, true}) {
        frmToothChart dialog({});
        // For each dentition, every tooth's rectangle must lie inside the chart at this size,
        // toothAt its centre must return that tooth, and clicking each one chooses it.
        dialog.resize(520, 300);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (deciduous)
            act(dialog, QStringLiteral("deciduous"));
        const QList<int> teeth = ToothNumber::chartOrder(deciduous);
        for (int tooth : teeth) {
            const QRectF box = dialog.chart()->toothRect(tooth);
            QVERIFY2(dialog.chart()->rect().contains(box.toAlignedRect()), qPrintable(QString::number(tooth)));
            QCOMPARE(dialog.chart()->toothAt(box.center()), tooth);
            act(dialog, QString::number(tooth));
        }
        // The other dentition is not drawn.
        for (int tooth : ToothNumber::chartOrder(!deciduous))
            QVERIFY(dialog.chart()->toothRect(tooth).isEmpty());
        // chosen() comes back in ascending order whatever the click order, so it is compared with
        // the sorted chart order.
        QList<int> sorted = teeth;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(dialog.chosen(), sorted);
    }
}

void ToothChartTest::opensOnTheTeethGivenAndAccepts()
{
    // Given only deciduous teeth, the dialog opens on the deciduous chart; adding 73 and pressing
    // OK accepts with the sorted list 73, 74, 75.
    frmToothChart dialog({75, 74});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Deciduous teeth only: it opens on the deciduous chart.
    QVERIFY(dialog.deciduousToggle()->isChecked());
    QVERIFY(!dialog.chart()->toothRect(75).isEmpty());
    act(dialog, QStringLiteral("73"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosen(), (QList<int>{73, 74, 75}));
}

void ToothChartTest::universalNumberingOnlyChangesWhatIsShown()
{
    // With Universal numbering, the caption reads 18 and 46 as 1 and 30, while chosen() keeps the
    // FDI numbers.
    frmToothChart dialog({}, ToothNumber::Numbering::Universal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    act(dialog, QStringLiteral("46"));
    act(dialog, QStringLiteral("18"));
    QCOMPARE(dialog.chosen(), (QList<int>{18, 46}));
    QCOMPARE(dialog.chosenLabel()->text(), QStringLiteral("선택한 치아: 1, 30"));
}

QTEST_MAIN(ToothChartTest)
#include "ToothChartTest.moc"
