/*
 * Builds a printable six-column sheet of a picture's history. It holds a title, the chart number
 * and print time, then sections for kept versions, recycled files and audit lines. Each section
 * has a bold heading, a bold line of column titles and one line per item. The helpers write into
 * 1-based sheet columns and share kColumns and kWidths, while auditActionCaption and localTimeOf
 * turn stored action words and UTC times into the text shown.
 */
#include "history/HistorySheet.h"

#include "history/HistoryRecords.h"

#include <QDateTime>
#include <QHash>

namespace ortivue {

namespace {

constexpr int kColumns = 6;
// One width per sheet column, in order: column 1 gets 18 and column 6 gets 34, so the file and
// detail texts fall in the wide columns 3 and 6.
const double kWidths[kColumns] = {18, 12, 26, 14, 10, 34};

void heading(Sheet& sheet, int row, const QString& text)
{
    sheet.setText(row, 1, text);
    SheetCell& cell = sheet.cellAt(row, 1);
    cell.bold = true;
    cell.fontSize = 11;
}

// Texts go left to right from column 1; any beyond the sixth are dropped, and a short list leaves
// the rest of the row as it was.
void line(Sheet& sheet, int row, const QStringList& texts, bool bold = false)
{
    for (int column = 0; column < texts.size() && column < kColumns; ++column) {
        sheet.setText(row, column + 1, texts[column]);
        sheet.cellAt(row, column + 1).bold = bold;
    }
}

QString shortHash(const QString& sha256)
{
    // The first 12 characters of the hex digest; a shorter or empty text comes back whole.
    return sha256.left(12);
}

} // namespace

QString auditActionCaption(const QString& action)
{
    static const QHash<QString, QString> words{
        {AuditAction::File, QStringLiteral("저장")},
        {AuditAction::Refile, QStringLiteral("다시 저장")},
        {AuditAction::Overwrite, QStringLiteral("덮어쓰기")},
        {AuditAction::Delete, QStringLiteral("삭제")},
        {AuditAction::Restore, QStringLiteral("복원")},
        {AuditAction::Print, QStringLiteral("인쇄")},
        {AuditAction::Export, QStringLiteral("내보내기")},
        {AuditAction::DicomSend, QStringLiteral("DICOM 전송")},
        {AuditAction::MemoChange, QStringLiteral("메모 변경")},
        {AuditAction::TitleChange, QStringLiteral("타이틀 변경")},
        {AuditAction::Mismatch, QStringLiteral("바뀐 파일 발견")},
        {AuditAction::EmptyRecycle, QStringLiteral("휴지통 비우기")},
        {AuditAction::Adjust, QStringLiteral("조정")},
    };
    const auto word = words.constFind(action);
    // A known action becomes its caption followed by the stored word in parentheses; an action
    // missing from the table, an empty one included, is returned unchanged.
    return word == words.constEnd() ? action : QStringLiteral("%1 (%2)").arg(*word, action);
}

QString localTimeOf(const QString& utc)
{
    QDateTime time = QDateTime::fromString(utc, Qt::ISODateWithMs);
    // Text that does not parse as an ISO time with milliseconds is shown as stored rather than
    // blanked.
    if (!time.isValid())
        return utc;
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

Sheet pictureHistorySheet(const QString& chartNo, const QString& pictureName, const QList<PictureVersionItem>& versions,
                          const QList<RecycledItem>& recycled, const QList<AuditItem>& audit)
{
    Sheet sheet(kColumns, 0);
    sheet.print.dataCellsOnly = true;
    for (int column = 0; column < kColumns; ++column)
        sheet.setColWidth(column + 1, kWidths[column]);
    int row = 1;
    sheet.setText(row, 1, QStringLiteral("그림 이력"));
    sheet.cellAt(row, 1).bold = true;
    sheet.cellAt(row, 1).fontSize = 14;
    // Row 2 stays empty, the chart line lands on row 3 and the print time on row 4; after the
    // blank row 5 the first section starts on row 6.
    row += 2;
    line(sheet, row++, {QStringLiteral("챠트번호"), chartNo, pictureName});
    line(sheet, row++,
         {QStringLiteral("인쇄"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))});
    ++row;

    // With no picture name the versions section is left out, and the recycle heading takes row 6.
    if (!pictureName.isEmpty()) {
        heading(sheet, row++, QStringLiteral("이전 그림"));
        line(sheet, row++,
             {QStringLiteral("보관한 때"), QStringLiteral("작업"), QStringLiteral("해시"), QStringLiteral("컴퓨터"),
              QStringLiteral("사용자"), QStringLiteral("크기")},
             true);
        // The live file's line reads as current instead of showing a kept time.
        for (const PictureVersionItem& item : versions)
            line(sheet, row++,
                 {item.present ? QStringLiteral("현재") : localTimeOf(item.keptUtc), auditActionCaption(item.action),
                  shortHash(item.sha256), item.host, item.osUser, QString::number(item.size)});
        ++row;
    }
    heading(sheet, row++, QStringLiteral("휴지통"));
    // Columns 2, 4 and 5 stay blank so that the file name and hash fall under the wide columns 3
    // and 6, as in the other sections.
    line(sheet, row++,
         {QStringLiteral("지운 때"), QString(), QStringLiteral("파일"), QString(), QString(), QStringLiteral("해시")},
         true);
    for (const RecycledItem& item : recycled)
        line(sheet, row++,
             {localTimeOf(item.deletedUtc), QString(), item.file, QString(), QString(), shortHash(item.sha256)});
    ++row;

    heading(sheet, row++, QStringLiteral("기록"));
    line(sheet, row++,
         {QStringLiteral("때"), QStringLiteral("작업"), QStringLiteral("그림"), QStringLiteral("컴퓨터"),
          QStringLiteral("사용자"), QStringLiteral("내용")},
         true);
    for (const AuditItem& item : audit)
        line(sheet, row++,
             {localTimeOf(item.atUtc), auditActionCaption(item.action), item.pictureKey, item.host, item.osUser,
              item.detail});
    sheet.setMaxRows(row);
    return sheet;
}

} // namespace ortivue
