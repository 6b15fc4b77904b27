#include "report/SampleSheet.h"

#include "report/ReportForms.h"

#include <QPainter>

namespace ortivue {

Sheet sampleReportSheet(const QList<Picture>& pictures)
{
    // The four-picture report form with sample texts in place of a patient's.
    Sheet sheet = reportFormTemplate(3);
    sheet.setText(4, 2, QStringLiteral("Patient Name : 홍길동    ChtNo : 10023"));
    const QList<ReportFormCells::Cell>& pictureCells = reportFormCells(3).pictures;
    for (int i = 0; i < pictureCells.size(); ++i) {
        const auto [row, col] = pictureCells.at(i);
        if (i < pictures.size())
            sheet.setPicture(row, col, pictures.at(i));
        sheet.setText(row + 1, col, QStringLiteral("Sub Title : 상악 %1 정면").arg(i + 1));
    }
    sheet.setText(12, 2, QStringLiteral("[Report]"));
    sheet.setText(12, 4, QStringLiteral("Report By : Dr. 김민수"));
    const QStringList memo = {QStringLiteral("상악 전치부 치석 제거 후 경과 관찰"),
                              QStringLiteral("하악 좌측 제1대구치 우식 진행, 충전 예정"),
                              QStringLiteral("교합 조정 필요 없음")};
    for (int i = 0; i < memo.size(); ++i)
        sheet.setText(14 + i, 2, QStringLiteral("  ") + memo.at(i));
    sheet.cellAt(38, 2).text = QStringLiteral("오르티뷰 치과의원   Tel : 02-555-0100   Date : 2026-12-13");
    sheet.print.dataCellsOnly = false;
    return sheet;
}

Picture sampleCameraPicture(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv((seed * 67) % 360, 120, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 67 + 120) % 360, 160, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 245, 235));
    const int unit = qMin(size.width(), size.height()) / 8;
    for (int i = 0; i < 6; ++i)
        painter.drawRoundedRect(QRect(unit + i * unit * 1.05, size.height() / 2 - unit, unit, unit * 2), unit / 3,
                                unit / 3);
    painter.end();
    return Picture(image);
}

} // namespace ortivue
