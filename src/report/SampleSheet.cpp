/*
 * Builds demonstration data: a filled four-picture report sheet with form 3's sizes and shading
 * set up by hand, and generated camera pictures to place in it.
 */
#include "report/SampleSheet.h"

#include <QPainter>

namespace ortivue {

Sheet sampleReportSheet(const QList<Picture>& pictures)
{
    Sheet sheet(5, 38);
    const double widths[] = {5.62, 38.88, 2.87, 38.85, 3.25};
    for (int c = 1; c <= 5; ++c)
        sheet.setColWidth(c, widths[c - 1]);
    // Rows 6 and 9 are the picture rows at 174.75, and rows 14..36 below are the 23 memo rows at
    // 12.
    const QList<QPair<int, double>> heights = {{1, 3},      {2, 23.34},  {3, 2.25},  {4, 16.5},   {5, 2.25},
                                               {6, 174.75}, {7, 15.75},  {8, 3},     {9, 174.75}, {10, 15},
                                               {11, 3},     {12, 15.75}, {13, 2.25}, {37, 1.5},   {38, 14.55}};
    for (const auto& [row, points] : heights)
        sheet.setRowHeight(row, points);
    for (int r = 14; r <= 36; ++r)
        sheet.setRowHeight(r, 12);
    for (int c = 2; c <= 4; ++c) {
        sheet.cellAt(2, c).shade = 224;
        sheet.cellAt(38, c).shade = 230;
    }
    SheetCell& title = sheet.cellAt(2, 3);
    title.text = QStringLiteral("ULTRASONOGRAPH");
    title.fontName = QStringLiteral("굴림체");
    title.fontSize = 14;
    title.bold = true;
    title.alignment = Qt::AlignCenter;
    sheet.setText(4, 2, QStringLiteral("Patient Name : 홍길동    ChtNo : 10023"));
    const QPair<int, int> pictureCells[] = {{6, 2}, {6, 4}, {9, 2}, {9, 4}};
    // Captions are written for all four cells, but pictures only for as many as were given;
    // pictures beyond four are ignored.
    for (int i = 0; i < 4; ++i) {
        const auto [row, col] = pictureCells[i];
        if (i < pictures.size())
            sheet.setPicture(row, col, pictures.at(i));
        SheetCell& caption = sheet.cellAt(row + 1, col);
        caption.text = QStringLiteral("Sub Title : 상악 %1 정면").arg(i + 1);
        caption.shade = 230;
    }
    sheet.setText(12, 2, QStringLiteral("[Report]"));
    sheet.setText(12, 4, QStringLiteral("Report By : Dr. 김민수"));
    const QStringList memo = {QStringLiteral("상악 전치부 치석 제거 후 경과 관찰"),
                              QStringLiteral("하악 좌측 제1대구치 우식 진행, 충전 예정"),
                              QStringLiteral("교합 조정 필요 없음")};
    // The first three memo rows get text with the two-space indent form 3 uses; the other 20 stay
    // empty in the same font.
    for (int i = 0; i < 23; ++i) {
        SheetCell& line = sheet.cellAt(14 + i, 2);
        line.text = i < memo.size() ? QStringLiteral("  ") + memo.at(i) : QString();
        line.fontName = QStringLiteral("굴림체");
        line.fontSize = 9;
    }
    sheet.cellAt(38, 2).text = QStringLiteral("오르티뷰 치과의원   Tel : 02-555-0100   Date : 2026-12-13");
    sheet.print.dataCellsOnly = false;
    return sheet;
}

Picture sampleCameraPicture(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    // The hues come from the seed: seed 3, for example, gives 201 and 321 degrees.
    gradient.setColorAt(0, QColor::fromHsv((seed * 67) % 360, 120, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 67 + 120) % 360, 160, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 245, 235));
    // For 640x480 the unit is 60: six rounded 60x120 rectangles start at x = 60 and step by 63,
    // spanning y 180..300 with corner radius 20.
    const int unit = qMin(size.width(), size.height()) / 8;
    for (int i = 0; i < 6; ++i)
        painter.drawRoundedRect(QRect(unit + i * unit * 1.05, size.height() / 2 - unit, unit, unit * 2), unit / 3,
                                unit / 3);
    painter.end();
    return Picture(image);
}

} // namespace ortivue
