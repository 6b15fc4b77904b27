/*
 * Prints a laid-out sheet on a paged device and writes it as a PDF. printSheet sets the device to
 * the sheet's orientation with zero margins in full-page mode, so painter coordinates start at the
 * paper's corner, then builds the layout, chooses the pages and paints each through a painter
 * scaled from points to device units. writeSheetPdf feeds it an A4 PDF writer and commits only
 * after a clean print.
 */
#include "platform/sheet/SheetPrinting.h"

#include "platform/files/OutputFile.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/SheetPainter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QFile>

namespace ortivue {

QString printSheet(QPagedPaintDevice& device, const Sheet& sheet, int currentPage)
{
    QPageLayout page = device.pageLayout();
    page.setOrientation(sheet.print.orientation == SheetPrintSettings::Landscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
    page.setMode(QPageLayout::FullPageMode);
    page.setMargins(QMarginsF());
    device.setPageLayout(page);
    // The page size is taken in points without orientation; SheetLayout turns it for landscape
    // itself.
    const SheetLayout layout(sheet, page.pageSize().size(QPageSize::Point));
    if (!layout.error().isEmpty())
        return layout.error();
    QString error;
    const QList<int> pages = pagesToPrint(sheet.print, layout.pageCount(), currentPage, error);
    if (pages.isEmpty())
        return error;

    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("인쇄를 시작할 수 없습니다.");
    const double devicePerPoint = device.logicalDpiX() / 72.0;
    painter.scale(devicePerPoint, device.logicalDpiY() / 72.0);
    // Pictures are scaled for the device but never past 300 dpi: a 1200-dpi printer paints at 16.7
    // units per point, pictures at about 4.2 pixels per point.
    const double pixelsPerPoint = qMin(devicePerPoint, kPrintPictureDpi / 72.0);
    for (int i = 0; i < pages.size(); ++i) {
        // The device already holds a first page; each further one is opened before painting.
        if (i > 0)
            device.newPage();
        // Page numbers count from 1, page indexes from 0.
        paintSheetPage(painter, sheet, layout, pages.at(i) - 1, pixelsPerPoint);
    }
    return painter.end() ? QString() : QStringLiteral("인쇄를 마치지 못했습니다.");
}

QString writeSheetPdf(const Sheet& sheet, const QString& path, const QString& title)
{
    // Only over nothing or a regular file: a FIFO, device or link in its place is refused.
    OutputFile output(path);
    if (!output.stream())
        return QStringLiteral("PDF 파일을 만들 수 없습니다: %1").arg(output.error());
    QString error;
    {
        QFile file;
        if (!file.open(output.stream(), QIODevice::WriteOnly))
            return QStringLiteral("PDF 파일을 만들 수 없습니다: %1 (%2)").arg(path, file.errorString());
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Ortivue"));
        writer.setTitle(title);
        writer.setResolution(int(kPrintPictureDpi));
        writer.setPageSize(QPageSize(QPageSize::A4));
        error = printSheet(writer, sheet);
    }
    if (!error.isEmpty())
        return error;
    if (!output.commit())
        return QStringLiteral("PDF 파일을 쓸 수 없습니다: %1").arg(output.error());
    return {};
}

} // namespace ortivue
