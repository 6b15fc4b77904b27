/*
 * Holds the setup table's code and value pairs in memory, indexed 1 to kMaxCode, and derives a few
 * settings while reading them. Load_In first takes the store number from the file name and empties
 * the store. It then reads rows in code order and passes each through holdValue, which keeps the
 * text and clamps, parses or reformats codes 497, 17, 18 and 19. Setup and setSetup only read and
 * write the array, and they ignore codes out of range.
 */
#include "workstation/Class_Setup.h"

#include "platform/ask/Asker.h"
#include "platform/db/DbEngine.h"

#include <QDate>
#include <QSqlQuery>
#include <cmath>

namespace ortivue {

Class_Setup::Class_Setup(DbEngine& engine, Asker& asker)
    : engine_(engine)
    , asker_(asker)
{
    Clear();
}

void Class_Setup::Clear()
{
    setupNo_ = 1;
    orderSearch_ = false;
    totCount_ = 1;
    for (QString& value : values_)
        value.clear();
}

QString Class_Setup::Setup(int code) const
{
    // values_ has kMaxCode + 1 slots so that a code indexes it directly. Slot 0 is unused.
    if (code < 1 || code > kMaxCode)
        return {};
    return values_[code];
}

void Class_Setup::setSetup(int code, const QString& value)
{
    if (code >= 1 && code <= kMaxCode)
        values_[code] = value;
}

qint16 Class_Setup::storeNumberFromPath(const QString& path, qint16 current)
{
    const QString upper = path.toUpper();
    const qsizetype at = upper.lastIndexOf(QLatin1String("SETUP"));
    if (at < 0)
        return current;
    // Example: a path ending in SETUP7.MDB leaves "7.MDB", whose first two characters give 7. A
    // path ending in SETUP.MDB returns 1 at once.
    const QString after = upper.mid(at + 5);
    if (after.startsWith(QLatin1Char('.')))
        return 1;
    // The numeric value of the next two characters: "7." reads 7, "10" reads 10.
    int number = 0;
    for (QChar c : after.left(2)) {
        if (!c.isDigit())
            break;
        number = number * 10 + c.digitValue();
    }
    // A name such as setup1 or setupx reads 1 or 0, which is not above 1, so `current` is kept.
    return number > 1 ? qint16(number) : current;
}

namespace {
// The leading number of a text, as a lenient numeric read: "12.6" 12.6, "abc" 0.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.') ||
                              (end == 0 && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))))
        ++end;
    bool ok = false;
    const double value = t.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}
} // namespace

void Class_Setup::holdValue(int code, const QString& value)
{
    values_[code] = value;
    switch (code) {
    case 497: {
        const double factor = leadingNumber(value);
        // Outside 2 to 255 the stored text is replaced: "1" and "abc" become "2", and "300"
        // becomes "255".
        if (factor < 2)
            values_[code] = QStringLiteral("2");
        else if (factor > 255)
            values_[code] = QStringLiteral("255");
        break;
    }
    case 17:
        orderSearch_ = value.toUpper() == QLatin1String("YES");
        break;
    case 18: {
        // "3.6" rounds to 4. A count below 1 forces 1 and also turns off the order search that
        // code 17 set; Load_In's query orders by code, so 17 is always read before 18.
        const double count = std::round(leadingNumber(value));
        totCount_ = qint16(qBound(-32768.0, count, 32767.0));
        if (count < 1) {
            totCount_ = 1;
            orderSearch_ = false;
        }
        break;
    }
    case 19:
        // Only ten-character values are tried as dates, so "2024-3-5" stays as read.
        if (value.size() == 10) {
            // A date written with separators is held as YYYYMMDD; a text that is
            // not a date stays as read.
            for (const char* format : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy.MM.dd"}) {
                const QDate date = QDate::fromString(value, QLatin1String(format));
                if (date.isValid()) {
                    values_[code] = date.toString(QStringLiteral("yyyyMMdd"));
                    break;
                }
            }
        }
        break;
    default:
        break;
    }
}

void Class_Setup::Load_In()
{
    setupNo_ = storeNumberFromPath(DbPath, setupNo_);
    // Emptying here means a reload keeps nothing from an earlier DbPath.
    for (QString& value : values_)
        value.clear();
    totCount_ = 0; // a table without code 18 declares no store count

    const QString failure = QStringLiteral("'") + DbPath + QStringLiteral("'를 확인 하세요.");
    DbError error;
    auto connection = engine_.open(DbPath, DbAccess::ReadOnly, DbTables::Setup, error);
    if (!connection) {
        asker_.tell(failure);
        loaded_ = false;
        return;
    }
    QSqlQuery query(connection->database());
    query.setForwardOnly(true);
    // The query drops codes above kMaxCode, which is why holdValue can index values_ without a
    // bound check.
    if (!connection->exec(query, QStringLiteral("select code, nm from setup where code <= ? order by code"),
                          {kMaxCode}, error)) {
        asker_.tell(failure);
        loaded_ = false;
        return;
    }
    while (query.next()) {
        const int code = query.value(0).toInt();
        // Codes below 1 have no slot and are skipped.
        if (code < 1)
            continue;
        holdValue(code, query.value(1).toString().trimmed());
    }
    loaded_ = true;
}

} // namespace ortivue
