/*
 * Maps one row of the capture table onto typed fields. Setters pass text through Str_Cut with a
 * fixed width per column, and getters trim, so callers see bare text whatever padding is stored.
 * Find reads a row through RecordStore's seekRow, and Rec_Save writes one through saveRow; both
 * use the column order of captureColumns. Insert and Delete wrap the save and the delete in
 * RecordStore's retry helpers, which ask the user.
 */
#include "workstation/Class_Capture.h"

#include "workstation/TextWidth.h"

namespace ortivue {

namespace {

// Find's row indexes and Rec_Save's value list both follow this column order, so a change here
// must be made in all three places.
const QStringList captureColumns = {
    QStringLiteral("key"), QStringLiteral("code"),  QStringLiteral("ymd"), QStringLiteral("picno"),
    QStringLiteral("picnm"), QStringLiteral("picmm"), QStringLiteral("tn1"), QStringLiteral("tn2"),
    QStringLiteral("tn3"), QStringLiteral("tt1"),   QStringLiteral("tt2"), QStringLiteral("tt3"),
};

constexpr int keyWidth = 35;
constexpr int codeWidth = 15;
constexpr int ymdWidth = 8;
constexpr int picNmWidth = 10;
constexpr int titleWidth = 10;

// The tn and tt pairs are numbered 1 to 3 and stored at 0 to 2. An index of 0 or 4 is ignored by
// the setters and reads 0 or empty text.
bool inRange(int i)
{
    return i >= 1 && i <= 3;
}

} // namespace

Class_Capture::Class_Capture(DbEngine& engine, Asker& asker)
    : RecordStore(engine, asker, QStringLiteral("capture"), QStringLiteral("key"))
{
    Clear();
}

void Class_Capture::setRec_Key(const QString& value) { key_ = Str_Cut(value, keyWidth); }
void Class_Capture::setRec_Code(const QString& value) { code_ = Str_Cut(value, codeWidth); }
void Class_Capture::setRec_Ymd(const QString& value) { ymd_ = Str_Cut(value, ymdWidth); }
void Class_Capture::setRec_PicNm(const QString& value) { picNm_ = Str_Cut(value, picNmWidth); }
// picMm_ gets no width cut, unlike the other text setters.
void Class_Capture::setRec_PicMm(const QString& value) { picMm_ = storedText(value); }

qint16 Class_Capture::Rec_Tn(int i) const
{
    return inRange(i) ? tn_[i - 1] : 0;
}

void Class_Capture::setRec_Tn(int i, qint16 value)
{
    if (inRange(i))
        tn_[i - 1] = value;
}

QString Class_Capture::Rec_Tt(int i) const
{
    return inRange(i) ? tt_[i - 1].trimmed() : QString();
}

void Class_Capture::setRec_Tt(int i, const QString& value)
{
    if (inRange(i))
        tt_[i - 1] = Str_Cut(value, titleWidth);
}

void Class_Capture::Clear()
{
    clearControl();
    setFindItem({});
    // Text fields start as a single space rather than empty. The getters trim it away, so a
    // cleared record reads as empty text.
    const QString blank = QStringLiteral(" ");
    key_ = code_ = ymd_ = picNm_ = picMm_ = blank;
    tt_.fill(blank);
    picNo_ = 0;
    tn_.fill(0);
}

void Class_Capture::Find()
{
    QVariantList row;
    // Any result other than Found returns here and leaves all fields as they were before the call.
    if (seekRow(captureColumns, row) != Seek::Found)
        return;
    key_ = storedText(row.at(0));
    code_ = storedText(row.at(1));
    ymd_ = storedText(row.at(2));
    picNo_ = qint16(row.at(3).toInt());
    picNm_ = storedText(row.at(4));
    picMm_ = storedText(row.at(5));
    // Columns 6 to 8 are tn1 to tn3 and 9 to 11 are tt1 to tt3. For example, i = 1 reads tn2 from
    // index 7 and tt2 from index 10.
    for (int i = 0; i < 3; ++i) {
        tn_[i] = qint16(row.at(6 + i).toInt());
        tt_[i] = storedText(row.at(9 + i));
    }
}

bool Class_Capture::Rec_Save()
{
    // Numbers go in as int, and the order must match captureColumns entry for entry.
    const QVariantList values{key_,   code_,  ymd_,   int(picNo_), picNm_, picMm_,
                              int(tn_[0]), int(tn_[1]), int(tn_[2]), tt_[0], tt_[1], tt_[2]};
    return saveRow(captureColumns, values);
}

bool Class_Capture::Insert()
{
    return retryUntilDone([this] { return Rec_Save(); }, QStringLiteral("저장에러"),
                          QStringLiteral(" 화상자료를 저장하지 못하였습니다. 다시 저장 할까요?"));
}

bool Class_Capture::Delete()
{
    return deleteWithRetry(QStringLiteral(" 화상을 삭제하지 못하였습니다. 다시 삭제할까요?"));
}

} // namespace ortivue
