/*
 * Names the report's files in the data folder, reads or writes its title, and resets a saved
 * form's filled cells to the template so the form can serve as a new report's layout.
 */
#include "report/ReportFiles.h"

#include "platform/sheet/Sheet.h"
#include "report/ReportForms.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace ortivue::ReportFiles {

QString titlePath(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("capture_report.ini"));
}

QString readTitle(const QString& dataDir)
{
    QFile file(titlePath(dataDir));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line is read, decoded as UTF-8 and trimmed, so the CRLF writeTitle adds is
    // dropped.
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString writeTitle(const QString& dataDir, const QString& title)
{
    const QString path = titlePath(dataDir);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(title.toUtf8() + "\r\n") < 0 || !file.commit())
        return QStringLiteral("%1 을(를) 저장하지 못했습니다: %2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

QString formPath(const QString& dataDir, int form)
{
    // For example, form 2 gives "CapReport2.sheet" inside dataDir.
    return QDir(dataDir).filePath(QStringLiteral("CapReport%1.sheet").arg(form));
}

// Only text and picture change; the saved cell's font, shade, border and other properties stay.
static void restoreTemplateCell(Sheet& saved, const Sheet& blank, ReportFormCells::Cell at)
{
    SheetCell& cell = saved.cellAt(at.first, at.second);
    cell.text = blank.text(at.first, at.second);
    cell.picture = Picture();
}

void clearFilledCells(Sheet& saved, int form)
{
    const Sheet blank = reportFormTemplate(form);
    const ReportFormCells& cells = reportFormCells(form);
    restoreTemplateCell(saved, blank, cells.patient);
    restoreTemplateCell(saved, blank, cells.reportBy);
    restoreTemplateCell(saved, blank, cells.footer);
    for (const ReportFormCells::Cell& picture : cells.pictures) {
        restoreTemplateCell(saved, blank, picture);
        // The cell below each picture is its caption, reset together with it.
        restoreTemplateCell(saved, blank, {picture.first + 1, picture.second});
    }
    for (int r = 0; r < kReportMemoRows; ++r)
        restoreTemplateCell(saved, blank, {cells.memoFirstRow + r, cells.memoCol});
}

} // namespace ortivue::ReportFiles
