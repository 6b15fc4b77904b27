/*
 * Describes the four report forms in two tables, one for where contents go and one for column
 * widths and row heights, and builds a blank form sheet from them. reportFormCells and
 * reportFormTemplate clamp the form number to 0..3, so every caller gets one of the four. The
 * template applies sizes first, then shading, then the styled placeholder texts that the filling
 * and clearing code later overwrite or restore.
 */
#include "report/ReportForms.h"

#include <array>

namespace ortivue {

namespace {

const QString kGulim = QStringLiteral("굴림체");
const QString kSans = QStringLiteral("MS Sans Serif");

struct FormSizes {
    int cols;
    int rows;
    QList<double> widths; // columns 1..
    QList<QPair<int, double>> heights;
    double memoHeight;
    double pictureHeight;
};

// Built once, on first use. The brace order follows ReportFormCells: title, patient, pictures,
// heading, report-by, memo row, memo column, footer, indent. Form 0, for example, puts its memo in
// rows 11..33 of column 3 and its footer at row 35.
const std::array<ReportFormCells, kReportFormCount>& allCells()
{
    static const std::array<ReportFormCells, kReportFormCount> cells = [] {
        std::array<ReportFormCells, kReportFormCount> forms;
        forms[0] = {{2, 4}, {4, 2}, {{6, 4}}, {9, 2}, {9, 4}, 11, 3, {35, 2}, QString()};
        const QString indent = QStringLiteral("  ");
        forms[1] = {{2, 3}, {4, 2}, {{6, 2}, {6, 4}}, {9, 2}, {9, 4}, 11, 2, {35, 2}, indent};
        forms[2] = {{2, 3}, {4, 2}, {{6, 2}, {6, 4}, {9, 2}}, {12, 2}, {12, 4}, 14, 2, {38, 2}, indent};
        forms[3] = {{2, 3}, {4, 2}, {{6, 2}, {6, 4}, {9, 2}, {9, 4}}, {12, 2}, {12, 4}, 14, 2, {38, 2}, indent};
        return forms;
    }();
    return cells;
}

// Forms 2 and 3 share the default branch and differ only in the heights of rows 2 and 13 and an
// extra height for row 12 in form 3.
FormSizes formSizes(int form)
{
    switch (form) {
    case 0:
        return {6,
                35,
                {8, 2.12, 7, 59.12, 6.62},
                {{1, 11.25}, {3, 8.25}, {4, 16.5}, {5, 3.75}, {8, 8.25}, {10, 6}, {34, 4.08}},
                16.08,
                239.25};
    case 1:
        return {5,
                35,
                {5.62, 38.88, 2.87, 38.85, 3.25},
                {{1, 19.5}, {2, 27.58}, {3, 8.25}, {4, 16.5}, {5, 3.75}, {8, 14.25}, {10, 6}, {34, 4.08}, {35, 19.57}},
                17.25,
                186};
    default: {
        const bool four = form == 3;
        QList<QPair<int, double>> heights = {
            {1, 3},  {2, four ? 23.34 : 24.75}, {3, 2.25}, {4, 16.5},  {5, 2.25}, {7, 15.75}, {8, 3}, {10, 15},
            {11, 3}, {13, four ? 2.25 : 3},     {37, 1.5}, {38, 14.55}};
        if (four)
            heights.append({12, 15.75});
        return {5, 38, {5.62, 38.88, 2.87, 38.85, 3.25}, heights, 12, 174.75};
    }
    }
}

SheetCell& styled(Sheet& sheet, ReportFormCells::Cell at, const QString& text, const QString& font, double size,
                  bool bold = false, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    SheetCell& cell = sheet.cellAt(at.first, at.second);
    cell.text = text;
    cell.fontName = font;
    cell.fontSize = size;
    cell.bold = bold;
    cell.alignment = alignment;
    return cell;
}

} // namespace

const ReportFormCells& reportFormCells(int form)
{
    // qBound clamps the number: form 7 gives form 3's cells and -1 gives form 0's.
    return allCells().at(qBound(0, form, kReportFormCount - 1));
}

Sheet reportFormTemplate(int form)
{
    form = qBound(0, form, kReportFormCount - 1);
    const FormSizes sizes = formSizes(form);
    const ReportFormCells& cells = reportFormCells(form);
    Sheet sheet(sizes.cols, sizes.rows);
    sheet.setDefaultFont(kSans, 9);
    for (int c = 0; c < sizes.widths.size(); ++c)
        sheet.setColWidth(c + 1, sizes.widths.at(c));
    for (const auto& [row, points] : sizes.heights)
        sheet.setRowHeight(row, points);
    // Picture and memo heights are set after the listed heights, so they win where a row is in
    // both.
    for (const ReportFormCells::Cell& picture : cells.pictures)
        sheet.setRowHeight(picture.first, sizes.pictureHeight);
    for (int r = 0; r < kReportMemoRows; ++r)
        sheet.setRowHeight(cells.memoFirstRow + r, sizes.memoHeight);

    // Form 0 is shaded across columns 2-5 in one grey; the others use two greys.
    const int lastShadedCol = form == 0 ? 5 : 4;
    const int titleGrey = form == 0 ? 234 : 224;
    const int captionGrey = form == 0 ? 234 : 230;
    // For example, form 1 shades columns 2..4 of row 2 in grey 224 and of row 35 in grey 230.
    for (int c = 2; c <= lastShadedCol; ++c) {
        sheet.cellAt(cells.title.first, c).shade = titleGrey;
        sheet.cellAt(cells.footer.first, c).shade = captionGrey;
    }

    styled(sheet, cells.title, QStringLiteral("ULTRASONOGRAPH"), kGulim, 14, true, Qt::AlignCenter);
    styled(sheet, cells.patient, QStringLiteral("Patient Name :"), kGulim, 10, true);
    for (const ReportFormCells::Cell& picture : cells.pictures) {
        SheetCell& pictureCell = sheet.cellAt(picture.first, picture.second);
        pictureCell.border = true;
        // styled returns the cell, so the caption can be shaded in the same statement.
        styled(sheet, {picture.first + 1, picture.second}, QStringLiteral("Study Date :"), kSans, 8).shade =
            captionGrey;
    }
    // Form 2 keeps the fourth caption's placeholder: it has no fourth picture.
    if (form == 2)
        styled(sheet, {10, 4}, QStringLiteral("Study Date :"), kSans, 8).shade = captionGrey;
    styled(sheet, cells.reportHeading, QStringLiteral("[Report]"), kGulim, 10, true);
    styled(sheet, cells.reportBy, QStringLiteral("Report By : Dr. Ortivue"), kGulim, 10, false,
           Qt::AlignRight | Qt::AlignVCenter);
    // Memo rows get empty text but the report font, so lines written into them later print in it.
    for (int r = 0; r < kReportMemoRows; ++r)
        styled(sheet, {cells.memoFirstRow + r, cells.memoCol}, QString(), kGulim, 9);
    styled(sheet, cells.footer, QStringLiteral("Ortivue   Tel : 000-0000-0000"), kSans, 8).shade = captionGrey;
    return sheet;
}

} // namespace ortivue
