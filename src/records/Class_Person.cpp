/*
 * Holds one patient row as fixed-width texts and small numbers and moves it to and from the person
 * table through the RecordStore base. columns() and values() list the columns and their values in
 * one order, and Find reads a row back position by position, so all three must stay in step. Texts
 * are stored untrimmed, padded or cut to the column's byte width by the setters, and trimmed only
 * when read.
 */
#include "records/Class_Person.h"

#include "workstation/TextWidth.h"

namespace ortivue {

namespace {

// A column name with its width in bytes; the same table gives the column list and the cut length
// for the setters.
struct Column {
    const char* name;
    int width;
};

// The single columns in the order of the row, with their widths in code-page-949 bytes.
constexpr std::array<Column, 11> textColumns{{
    {"code", 15}, {"ymd", 8}, {"nm", 12}, {"id", 15}, {"tel", 20}, {"post", 6},
    {"addr1", 50}, {"addr2", 50}, {"mv", 60}, {"mm", 60}, {"pid", 15},
}};
// The text columns of each insurance entry: jk1, jh1, jhnm1, jhid1, pnm1, tt1 and so on.
constexpr std::array<Column, 6> entryColumns{{
    {"jk", 8}, {"jh", 15}, {"jhnm", 20}, {"jhid", 15}, {"pnm", 12}, {"tt", 10},
}};

// The insurance entries are numbered 1 to entryCount; rightAlignedTt is the one entry whose tt
// column is stored right-aligned.
constexpr int entryCount = 5;
constexpr int rightAlignedTt = 5;

// Entry numbers are 1-based, so n = 0 or 6 fails here; setters then do nothing and getters give
// empty text or 0.
bool inRange(int n)
{
    return n >= 1 && n <= entryCount;
}

// A null text column reads as one blank, except tt1 to tt5, which read as empty.
QString readText(const QVariant& value, bool emptyWhenNull)
{
    if (value.isNull())
        return emptyWhenNull ? QString() : QStringLiteral(" ");
    return value.toString();
}

} // namespace

Class_Person::Class_Person(DbEngine& engine, Asker& asker)
    : RecordStore(engine, asker, QStringLiteral("person"), QStringLiteral("code"))
{
    Clear();
}

void Class_Person::setText(TextField field, const QString& value)
{
    // textColumns is indexed by TextField, so the enum order must match the array order.
    texts_[field] = Str_Cut(value, textColumns[field].width);
}

QString Class_Person::entryText(EntryField field, int n) const
{
    return inRange(n) ? entries_[field][n - 1].trimmed() : QString();
}

void Class_Person::setEntryText(EntryField field, int n, const QString& value)
{
    if (inRange(n))
        entries_[field][n - 1] = Str_Cut(value, entryColumns[field].width);
}

void Class_Person::setRec_Tt(int n, const QString& value)
{
    if (n != rightAlignedTt) {
        setEntryText(Tt, n, value);
        return;
    }
    // The chart system reads this one as a right-aligned field of 10 characters.
    const QString trimmed = value.trimmed();
    // This cuts by characters rather than with Str_Cut: "12345678901234" keeps "5678901234", and
    // "42" becomes eight blanks followed by "42".
    entries_[Tt][n - 1] = trimmed.size() > 10 ? trimmed.right(10) : trimmed.rightJustified(10, u' ');
}

qint16 Class_Person::number(const Numbers& numbers, int n)
{
    return inRange(n) ? numbers[n - 1] : 0;
}

void Class_Person::setNumber(Numbers& numbers, int n, qint16 value)
{
    if (inRange(n))
        numbers[n - 1] = value;
}

void Class_Person::Clear()
{
    clearControl();
    // Every text field resets to a single blank, the same value a null column reads as in Find.
    const QString blank = QStringLiteral(" ");
    texts_.fill(blank);
    for (auto& entry : entries_)
        entry.fill(blank);
    gb_.fill(0);
    fm_.fill(0);
    jhbr_.fill(0);
    tn_.fill(0);
}

QStringList Class_Person::columns()
{
    QStringList names;
    for (const Column& column : textColumns)
        names << QLatin1String(column.name);
    for (int n = 1; n <= entryCount; ++n) {
        const QString number = QString::number(n);
        names << QStringLiteral("gb") + number;
        // JoHapYmd to JoHapPNm are the five entry text columns before the numbers. Tt comes after
        // fm, jhbr and tn, so each entry runs gb, jk, jh, jhnm, jhid, pnm, fm, jhbr, tn, tt.
        for (int field = JoHapYmd; field <= JoHapPNm; ++field)
            names << QLatin1String(entryColumns[field].name) + number;
        names << QStringLiteral("fm") + number << QStringLiteral("jhbr") + number << QStringLiteral("tn") + number
              << QStringLiteral("tt") + number;
    }
    return names;
}

QVariantList Class_Person::values() const
{
    QVariantList row;
    for (const QString& text : texts_)
        row << text;
    for (int i = 0; i < entryCount; ++i) {
        row << int(gb_[i]);
        for (int field = JoHapYmd; field <= JoHapPNm; ++field)
            row << entries_[field][i];
        // Pushes the values in exactly the order columns() names them.
        row << int(fm_[i]) << int(jhbr_[i]) << int(tn_[i]) << entries_[Tt][i];
    }
    return row;
}

void Class_Person::Find()
{
    QVariantList row;
    // When no row is found, the fields keep whatever they held before; nothing is cleared here.
    if (seekRow(columns(), row) != Seek::Found)
        return;
    qsizetype at = 0;
    for (QString& text : texts_)
        text = readText(row.at(at++), false);
    for (int i = 0; i < entryCount; ++i) {
        gb_[i] = qint16(row.at(at++).toInt());
        for (int field = JoHapYmd; field <= JoHapPNm; ++field)
            entries_[field][i] = readText(row.at(at++), false);
        fm_[i] = qint16(row.at(at++).toInt());
        jhbr_[i] = qint16(row.at(at++).toInt());
        tn_[i] = qint16(row.at(at++).toInt());
        // Only the tt columns read a null as empty instead of one blank.
        entries_[Tt][i] = readText(row.at(at++), true);
    }
}

bool Class_Person::Rec_Save()
{
    return saveRow(columns(), values());
}

bool Class_Person::Insert()
{
    // The whole save is repeated as long as the user answers yes after a failure.
    return retryUntilDone([this] { return Rec_Save(); }, QStringLiteral("저장에러"),
                          QStringLiteral(" 신상자료를 저장하지 못하였습니다. 다시 저장 할까요?"));
}

bool Class_Person::InsertWhenMissing()
{
    // Distinguishes these locks from any other program's advisory locks on the same server.
    constexpr qint32 kPersonRowLocks = 0x50455253; // "PERS"
    // addRowWhenMissing takes the lock key, so the look-up and the insert for one chart number are
    // done as one step under that lock.
    return retryUntilDone([this] { return addRowWhenMissing(columns(), values(), kPersonRowLocks); },
                          QStringLiteral("저장에러"), QStringLiteral(" 신상자료를 저장하지 못하였습니다. 다시 저장 할까요?"));
}

bool Class_Person::Delete()
{
    return deleteWithRetry(QStringLiteral(" 신상을 삭제하지 못하였습니다. 다시 삭제할까요?"));
}

} // namespace ortivue
