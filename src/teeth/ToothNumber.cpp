/*
 * Checks, orders, converts and parses two-digit FDI tooth numbers. quadrant builds each quadrant's
 * list in chart order, and chartOrder and arch join those lists. The Universal conversions are
 * indexes into chartOrder, so the ordering rule in countsTowardsMidline fixes both the chart and
 * Universal numbering. parseList refuses a whole input at its first bad word.
 */
#include "teeth/ToothNumber.h"

#include <QRegularExpression>

#include <algorithm>

namespace ortivue::ToothNumber {

namespace {

int highestPlace(bool deciduous)
{
    return deciduous ? 5 : 8;
}

// The chart reads the right side of the patient from the back tooth to the midline, the left
// side from the midline back.
bool countsTowardsMidline(int quadrant)
{
    return quadrant == 1 || quadrant == 3;
}

} // namespace

bool isValid(int fdi)
{
    // Integer division splits the two digits, so 46 gives 4 and 6. Negative or three-digit values
    // fall outside both ranges and are refused.
    const int first = fdi / 10;
    const int place = fdi % 10;
    if (first >= 1 && first <= 4)
        return place >= 1 && place <= 8;
    if (first >= 5 && first <= 8)
        return place >= 1 && place <= 5;
    return false;
}

bool isDeciduous(int fdi)
{
    return isValid(fdi) && fdi / 10 >= 5;
}

int quadrantOf(int fdi)
{
    if (!isValid(fdi))
        return 0;
    const int first = fdi / 10;
    // Deciduous quadrants 5-8 map onto 1-4, so 75 is in quadrant 3, like 35.
    return first > 4 ? first - 4 : first;
}

bool isUpper(int fdi)
{
    const int q = quadrantOf(fdi);
    return q == 1 || q == 2;
}

QList<int> quadrant(int quadrantNumber, bool deciduous)
{
    QList<int> teeth;
    if (quadrantNumber < 1 || quadrantNumber > 4)
        return teeth;
    const int first = deciduous ? quadrantNumber + 4 : quadrantNumber;
    const int last = highestPlace(deciduous);
    for (int place = 1; place <= last; ++place)
        teeth << first * 10 + place;
    // Places are built from the midline outward, then reversed for quadrants 1 and 3. Quadrant 1
    // gives 18..11, quadrant 2 gives 21..28 and quadrant 3 gives 38..31.
    if (countsTowardsMidline(quadrantNumber))
        std::reverse(teeth.begin(), teeth.end());
    return teeth;
}

QList<int> chartOrder(bool deciduous)
{
    return quadrant(1, deciduous) + quadrant(2, deciduous) + quadrant(3, deciduous) + quadrant(4, deciduous);
}

QList<int> arch(bool upper, bool deciduous)
{
    return upper ? quadrant(1, deciduous) + quadrant(2, deciduous) : quadrant(3, deciduous) + quadrant(4, deciduous);
}

QString refusalText(const QString& given)
{
    return QStringLiteral("치아 번호 \"%1\"은(는) 올바른 치아 번호가 아닙니다.\n"
                          "영구치 11-18, 21-28, 31-38, 41-48, 유치 51-55, 61-65, 71-75, 81-85 중에서 고르십시오.")
        .arg(given);
}

QString universalOf(int fdi)
{
    if (!isValid(fdi))
        return {};
    const bool deciduous = isDeciduous(fdi);
    // Universal is the position in chartOrder: 18 is index 0, giving "1", 11 is index 7, giving
    // "8", and 46 is index 29, giving "30". Deciduous 55 is "A" and 85 is "T".
    const int index = int(chartOrder(deciduous).indexOf(fdi));
    return deciduous ? QString(QChar(u'A' + index)) : QString::number(index + 1);
}

int fdiOfUniversal(const QString& universal)
{
    const QString text = universal.trimmed().toUpper();
    // After upper-casing, a single letter A-T indexes the deciduous chart order, so "a" gives 55.
    // Anything else must be an integer from 1 to 32.
    if (text.size() == 1 && text.front() >= u'A' && text.front() <= u'T')
        return chartOrder(true).at(text.front().unicode() - u'A');
    bool number = false;
    const int value = text.toInt(&number);
    if (!number || value < 1 || value > 32)
        return 0;
    return chartOrder(false).at(value - 1);
}

QString display(int fdi, Numbering numbering)
{
    return numbering == Numbering::Universal ? universalOf(fdi) : QString::number(fdi);
}

bool normalise(QList<int>& teeth)
{
    for (int tooth : std::as_const(teeth))
        if (!isValid(tooth))
            return false;
    // Reached only when every number is valid; otherwise the list is left exactly as given.
    std::sort(teeth.begin(), teeth.end());
    teeth.erase(std::unique(teeth.begin(), teeth.end()), teeth.end());
    return true;
}

QString displayList(const QList<int>& teeth, Numbering numbering)
{
    QList<int> sorted = teeth;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (numbering == Numbering::Universal) {
        // Universal readers expect chart order: 1..32, then A..T.
        const QList<int> order = chartOrder(false) + chartOrder(true);
        // Re-sorted by position in permanent, then deciduous, chart order, so 11, 21, 46 show as
        // "8, 9, 30".
        std::sort(sorted.begin(), sorted.end(), [&order](int a, int b) { return order.indexOf(a) < order.indexOf(b); });
    }
    QStringList words;
    for (int tooth : std::as_const(sorted))
        if (isValid(tooth))
            words << display(tooth, numbering);
    return words.join(QStringLiteral(", "));
}

bool parseList(const QString& text, QList<int>& teeth, QString& problem)
{
    problem.clear();
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    QList<int> read;
    for (const QString& word : words) {
        bool number = false;
        const int value = word.toInt(&number);
        // The two-character check refuses forms that toInt still accepts, such as "011".
        if (!number || !isValid(value) || word.size() != 2) {
            problem = refusalText(word);
            return false;
        }
        read << value;
    }
    // Every word was validated, so normalise only sorts and drops repeats. Text with no words
    // gives an empty list and true.
    normalise(read);
    teeth = read;
    return true;
}

} // namespace ortivue::ToothNumber
