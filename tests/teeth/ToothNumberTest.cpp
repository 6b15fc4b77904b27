/*
 * Checks the ToothNumber helpers on FDI two-digit numbers: permanent quadrants 1 to 4 with teeth 1
 * to 8, and deciduous quadrants 5 to 8 with teeth 1 to 5. The tests cover validity, dentition and
 * quadrant, conversion to and from Universal designations, quadrant and arch lists in chart order,
 * parsing of typed lists, and display lists. Invalid numbers report quadrant 0 and are not
 * deciduous. A refused parse keeps the caller's former list and names the offending word in the
 * problem text.
 */
#include "teeth/ToothNumber.h"

#include <QTest>

using namespace ortivue;
using ortivue::ToothNumber::Numbering;

class ToothNumberTest : public QObject {
    Q_OBJECT
private slots:
    void validity_data();
    void validity();
    void everyNumberIsCountedOnce();
    void universal_data();
    void universal();
    void universalRefusesNonDesignations_data();
    void universalRefusesNonDesignations();
    void groups();
    void typedLists_data();
    void typedLists();
    void displayLists();
};

void ToothNumberTest::validity_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("deciduous");
    QTest::addColumn<int>("quadrant");
    // The first and last of every quadrant, and the numbers just outside.
    const struct {
        int number;
        bool valid;
        bool deciduous;
        int quadrant;
    } rows[] = {
        {11, true, false, 1},   {18, true, false, 1},   {21, true, false, 2},   {28, true, false, 2},
        {31, true, false, 3},   {38, true, false, 3},   {41, true, false, 4},   {48, true, false, 4},
        {51, true, true, 1},    {55, true, true, 1},    {61, true, true, 2},    {65, true, true, 2},
        {71, true, true, 3},    {75, true, true, 3},    {81, true, true, 4},    {85, true, true, 4},
        {10, false, false, 0},  {19, false, false, 0},  {20, false, false, 0},  {49, false, false, 0},
        {50, false, false, 0},  {56, false, false, 0},  {58, false, false, 0},  {66, false, false, 0},
        {76, false, false, 0},  {86, false, false, 0},  {88, false, false, 0},  {90, false, false, 0},
        {91, false, false, 0},  {0, false, false, 0},   {1, false, false, 0},   {8, false, false, 0},
        {-11, false, false, 0}, {111, false, false, 0}, {118, false, false, 0},
    };
    for (const auto& row : rows)
        QTest::addRow("%d", row.number) << row.number << row.valid << row.deciduous << row.quadrant;
}

void ToothNumberTest::validity()
{
    QFETCH(int, number);
    QFETCH(bool, valid);
    QFETCH(bool, deciduous);
    QFETCH(int, quadrant);
    QCOMPARE(ToothNumber::isValid(number), valid);
    QCOMPARE(ToothNumber::isDeciduous(number), deciduous);
    QCOMPARE(ToothNumber::quadrantOf(number), quadrant);
    QString problem;
    QList<int> teeth{99};
    // Parsing a single number must agree with isValid; the list starts as 99 so that a refused
    // parse can be told from an emptied list.
    QCOMPARE(ToothNumber::parseList(QString::number(number), teeth, problem), valid);
    if (valid) {
        QCOMPARE(teeth, QList<int>{number});
    } else {
        QCOMPARE(teeth, QList<int>{99}); // a refused list leaves the former one
        QVERIFY(problem.contains(QStringLiteral("올바른 치아 번호가 아닙니다")));
        QVERIFY(problem.contains(QString::number(number)));
    }
}

void ToothNumberTest::everyNumberIsCountedOnce()
{
    int permanent = 0;
    int deciduous = 0;
    // Scans -5 to 199, past every edge in the validity table; the valid numbers must split 32
    // permanent to 20 deciduous, matching the chart-order sizes.
    for (int n = -5; n < 200; ++n) {
        if (!ToothNumber::isValid(n))
            continue;
        ToothNumber::isDeciduous(n) ? ++deciduous : ++permanent;
    }
    QCOMPARE(permanent, 32);
    QCOMPARE(deciduous, 20);
    QCOMPARE(ToothNumber::chartOrder(false).size(), 32);
    QCOMPARE(ToothNumber::chartOrder(true).size(), 20);
}

void ToothNumberTest::universal_data()
{
    QTest::addColumn<int>("fdi");
    QTest::addColumn<QString>("universal");
    // Universal counts permanent teeth from 18 to 11 as 1 to 8, 21 to 28 as 9 to 16, 38 to 31 as
    // 17 to 24 and 41 to 48 as 25 to 32; for example 46 is 25 + 5 = 30. Deciduous teeth follow the
    // same path as A to T.
    const struct {
        int fdi;
        const char* universal;
    } rows[] = {
        {18, "1"},  {17, "2"},  {11, "8"},  {21, "9"},  {28, "16"}, {38, "17"}, {36, "19"},
        {31, "24"}, {41, "25"}, {46, "30"}, {48, "32"}, {55, "A"},  {51, "E"},  {61, "F"},
        {65, "J"},  {75, "K"},  {71, "O"},  {81, "P"},  {85, "T"},  {84, "S"},
    };
    for (const auto& row : rows)
        QTest::addRow("%d=%s", row.fdi, row.universal) << row.fdi << QString::fromLatin1(row.universal);
}

void ToothNumberTest::universal()
{
    QFETCH(int, fdi);
    QFETCH(QString, universal);
    QCOMPARE(ToothNumber::universalOf(fdi), universal);
    QCOMPARE(ToothNumber::fdiOfUniversal(universal), fdi);
    // Letters are accepted in either case, so "a" also gives 55.
    QCOMPARE(ToothNumber::fdiOfUniversal(universal.toLower()), fdi);
    QCOMPARE(ToothNumber::display(fdi, Numbering::Universal), universal);
    QCOMPARE(ToothNumber::display(fdi, Numbering::Fdi), QString::number(fdi));
}

void ToothNumberTest::universalRefusesNonDesignations_data()
{
    QTest::addColumn<QString>("text");
    // 0 and 33 lie outside 1 to 32, U and Z come after T, and AA and 1A are not single
    // designations; these, the empty text and a non-Latin letter must all give 0.
    for (const char* text : {"0", "33", "-1", "U", "Z", "AA", "", "1A", "ㄱ"})
        QTest::addRow("%s", text) << QString::fromUtf8(text);
}

void ToothNumberTest::universalRefusesNonDesignations()
{
    QFETCH(QString, text);
    QCOMPARE(ToothNumber::fdiOfUniversal(text), 0);
}

void ToothNumberTest::groups()
{
    // Quadrants 1 and 3 run from the back tooth toward the midline, and quadrants 2 and 4 from the
    // midline outward.
    QCOMPARE(ToothNumber::quadrant(1, false), (QList<int>{18, 17, 16, 15, 14, 13, 12, 11}));
    QCOMPARE(ToothNumber::quadrant(2, false), (QList<int>{21, 22, 23, 24, 25, 26, 27, 28}));
    QCOMPARE(ToothNumber::quadrant(3, true), (QList<int>{75, 74, 73, 72, 71}));
    QCOMPARE(ToothNumber::quadrant(4, true), (QList<int>{81, 82, 83, 84, 85}));
    // Quadrant arguments run from 1 to 4 with the dentition given separately, so 5 gives an empty
    // list.
    QVERIFY(ToothNumber::quadrant(5, false).isEmpty());
    QCOMPARE(ToothNumber::arch(true, true), (QList<int>{55, 54, 53, 52, 51, 61, 62, 63, 64, 65}));
    QCOMPARE(ToothNumber::arch(false, false).size(), 16);
    // The 16 teeth of this arch must all be lower teeth.
    for (int tooth : ToothNumber::arch(false, false))
        QVERIFY(!ToothNumber::isUpper(tooth));
}

void ToothNumberTest::typedLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("teeth");
    QTest::addColumn<QString>("refused");
    // Commas, spaces and semicolons all separate numbers; the result is sorted with repeats
    // dropped, and one bad word refuses the whole text.
    QTest::newRow("empty") << QString() << true << QList<int>{} << QString();
    QTest::newRow("sorted, repeats dropped")
        << QStringLiteral("46, 11 21;11") << true << QList<int>{11, 21, 46} << QString();
    QTest::newRow("mixed dentition") << QStringLiteral("16 55 85") << true << QList<int>{16, 55, 85} << QString();
    QTest::newRow("one bad word refuses all")
        << QStringLiteral("11 19 21") << false << QList<int>{} << QStringLiteral("19");
    QTest::newRow("universal letter is no FDI") << QStringLiteral("A") << false << QList<int>{} << QStringLiteral("A");
    // A leading zero and a plus sign are refused, although a plain integer conversion would read
    // both as 11.
    QTest::newRow("leading zero") << QStringLiteral("011") << false << QList<int>{} << QStringLiteral("011");
    QTest::newRow("sign") << QStringLiteral("+11") << false << QList<int>{} << QStringLiteral("+11");
}

void ToothNumberTest::typedLists()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, teeth);
    QFETCH(QString, refused);
    QList<int> read{12};
    QString problem;
    QCOMPARE(ToothNumber::parseList(text, read, problem), accepted);
    if (accepted) {
        QCOMPARE(read, teeth);
        QVERIFY(problem.isEmpty());
    } else {
        QCOMPARE(read, QList<int>{12});
        // The refused word appears in the problem text in double quotes.
        QVERIFY(problem.contains(u'"' + refused + u'"'));
    }
}

void ToothNumberTest::displayLists()
{
    const QList<int> teeth{46, 11, 55, 21, 11};
    // The list is sorted by FDI number with the repeated 11 dropped before display.
    QCOMPARE(ToothNumber::displayList(teeth, Numbering::Fdi), QStringLiteral("11, 21, 46, 55"));
    // Universal follows its own count: permanent 1..32, then deciduous A..T.
    QCOMPARE(ToothNumber::displayList(teeth, Numbering::Universal), QStringLiteral("8, 9, 30, A"));
    // An empty list displays as an empty string.
    QCOMPARE(ToothNumber::displayList({}, Numbering::Fdi), QString());
}

QTEST_GUILESS_MAIN(ToothNumberTest)
#include "ToothNumberTest.moc"
