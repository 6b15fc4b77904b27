/*
 * Text rules of profile files: integers and rates are written in fixed shapes, file content is cut
 * into comma-separated records, leading numbers are read leniently, doubles are rounded into 32
 * bits, text is replaced repeatedly, and file names are built from device names.
 */
#include "camera/ProfileText.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace ortivue {

QString profileIntegerText(int value)
{
    // The value is widened to 64 bits before negating, so -2147483648 gives the digits
    // "2147483648" without overflow.
    const QString digits = QString::number(static_cast<qint64>(value) < 0 ? -static_cast<qint64>(value)
                                                                          : static_cast<qint64>(value));
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

QString profileRateText(float rate)
{
    // With 'g' and seven significant digits trailing zeros are dropped: 7.5f gives "7.5" and 30.0f
    // gives "30".
    QString text = QLocale::c().toString(static_cast<double>(rate), 'g', 7);
    return ReplaceText(text, QStringLiteral(","), QStringLiteral("."));
}

QStringList profileRecords(const QByteArray& content)
{
    QStringList records;
    const QString text = QString::fromUtf8(content);
    qsizetype start = 0;
    // The loop runs while start <= size, so a text ending in a newline gets one last empty line,
    // which is skipped. "a=1\r\nb=2,c=3\r\n" gives "a=1", "b=2" and "c=3"; an empty text gives no
    // records.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const bool lastLine = end >= text.size();
        if (!(lastLine && line.isEmpty())) {
            const QStringList fields = line.split(QLatin1Char(','));
            for (const QString& field : fields) {
                qsizetype skip = 0;
                while (skip < field.size() && (field[skip] == QLatin1Char(' ') || field[skip] == QLatin1Char('\t')))
                    ++skip;
                records << field.mid(skip);
            }
        }
        start = end + 1;
    }
    return records;
}

double leadingNumber(const QString& text)
{
    QByteArray number;
    bool digitsSeen = false;
    bool pointSeen = false;
    bool exponentSeen = false;
    for (const QChar ch : text) {
        // Whitespace is skipped anywhere, even between digits, so " 1 2" reads as 12.
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            continue;
        const char c = ch.toLatin1();
        if (c >= '0' && c <= '9') {
            number += c;
            digitsSeen = true;
        } else if ((c == '-' || c == '+') && (number.isEmpty() || number.endsWith('E'))) {
            number += c;
        } else if (c == '.' && !pointSeen && !exponentSeen) {
            number += c;
            pointSeen = true;
        } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digitsSeen && !exponentSeen) {
            number += 'E';
            exponentSeen = true;
        } else {
            break;
        }
    }
    // "5E-" loses "-" and then "E", leaving "5"; a lone "-" is chopped away entirely and reads as
    // 0.
    while (!number.isEmpty() && !std::isdigit(static_cast<unsigned char>(number.back())) && number.back() != '.')
        number.chop(1); // a dangling exponent or sign reads as if it were not there
    if (number.isEmpty() || number == "-" || number == "+" || number == ".")
        return 0.0;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (ok)
        return value;
    // Out of the double's range: too small reads as 0, too large as an infinity of its sign.
    if (number.contains("E-"))
        return 0.0;
    return number.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity();
}

std::optional<qint32> toInt32Rounded(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // For example, 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value); // the default rounding mode sends halves to even
    // The range check is made on the double before the cast, because casting an out-of-range
    // double to an integer is undefined.
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

QString ReplaceText(const QString& text, const QString& what, const QString& by)
{
    if (what.isEmpty())
        return text;
    QString result = text;
    // As an example of rescanning: "aab" with "ab" replaced by "b" becomes "ab" and then "b".
    // Replacing "a" by "aa" would match again at once, so the search moves on past the inserted
    // text instead.
    const bool wouldNeverEnd = by.contains(what);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = result.indexOf(what, from);
        if (at < 0)
            return result;
        result.replace(at, what.size(), by);
        from = wouldNeverEnd ? at + by.size() : 0;
    }
}

QString profileFileName(const QString& deviceName, int number)
{
    QString stem = deviceName;
    for (QChar& ch : stem)
        if (ch == QLatin1Char('/') || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            ch = QLatin1Char('_');
    return stem + QLatin1Char('(') + QString::number(number) + QStringLiteral(").ini");
}

} // namespace ortivue
