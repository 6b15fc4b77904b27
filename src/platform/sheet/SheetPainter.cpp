#include "platform/sheet/SheetPainter.h"

#include "platform/picture/PictureOverlay.h"

#include "platform/picture/FontMapping.h"
#include "platform/picture/PictureScaling.h"

#include <QPainter>

namespace ortivue {

namespace {

constexpr double kTextPadding = 1.5; // points between a cell's edge and its text

QString columnName(int col)
{
    QString name;
    for (int n = col; n > 0; n = (n - 1) / 26)
        name.prepend(QChar('A' + (n - 1) % 26));
    return name;
}

// Draws a text run by run between its blanks. Some Korean faces map their space glyph
// to a control character as well, and a PDF reader would then find that character
// where the blank was; leaving the blanks as gaps keeps the text searchable.
// Each piece of a line is measured once, from where the one before it ended, so a long
// text costs time in proportion to its length; what lies past the painter's clip is not
// drawn.
void drawTextInRuns(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double lineHeight = metrics.height();
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    double y = rect.top();
    if (alignment & Qt::AlignVCenter)
        y += (rect.height() - lineHeight * lines.size()) / 2;
    else if (alignment & Qt::AlignBottom)
        y += rect.height() - lineHeight * lines.size();
    for (const QString& line : lines) {
        if (!clip.isNull() && (y > clip.bottom() || y + lineHeight < clip.top())) {
            y += lineHeight;
            continue;
        }
        const double width = metrics.horizontalAdvance(line);
        double x = rect.left();
        if (alignment & Qt::AlignHCenter)
            x += (rect.width() - width) / 2;
        else if (alignment & Qt::AlignRight)
            x += rect.width() - width;
        const double baseline = y + metrics.ascent();
        qsizetype measured = 0; // x stands where the text up to here ends
        for (qsizetype start = 0; start < line.size();) {
            if (line.at(start).isSpace()) {
                ++start;
                continue;
            }
            qsizetype end = start;
            while (end < line.size() && !line.at(end).isSpace())
                ++end;
            x += metrics.horizontalAdvance(QStringView(line).mid(measured, start - measured).toString());
            measured = start;
            if (!clip.isNull() && x > clip.right())
                break;
            painter.drawText(QPointF(x, baseline), line.mid(start, end - start));
            start = end;
        }
        y += lineHeight;
    }
}

// A text runs on into empty neighbouring cells, as far as the page goes: a left-aligned
// one to the right, a right-aligned one to the left, a centred one equally both ways.
QRectF overflowRect(const Sheet& sheet, const SheetPage& page, int row, int col, const SheetCell& cell, QRectF rect)
{
    const auto emptyWidth = [&](int from, int step, int limit) {
        double width = 0;
        for (int c = from; c != limit + step && !sheet.cell(row, c).holdsData(); c += step)
            width += sheet.colWidthPoints(c);
        return width;
    };
    const double right = col < page.lastCol ? emptyWidth(col + 1, 1, page.lastCol) : 0;
    const double left = col > page.firstCol ? emptyWidth(col - 1, -1, page.firstCol) : 0;
    if (cell.alignment & Qt::AlignHCenter) {
        const double both = qMin(left, right);
        return rect.adjusted(-both, 0, both, 0);
    }
    if (cell.alignment & Qt::AlignRight)
        return rect.adjusted(-left, 0, 0, 0);
    return rect.adjusted(0, 0, right, 0);
}

void paintHeaderCell(QPainter& painter, const QRectF& rect, const QString& text, bool shadow)
{
    painter.fillRect(rect, shadow ? QColor(192, 192, 192) : QColor(Qt::white));
    painter.setPen(QPen(QColor(128, 128, 128), 0.5));
    painter.drawRect(rect);
    painter.setPen(Qt::black);
    drawTextInRuns(painter, rect, Qt::AlignCenter, text);
}

void paintPicture(QPainter& painter, const QImage& picture, const QRectF& cellRect, double pixelsPerPoint,
                  SheetPictureCache* cache)
{
    const QRectF target = fitRectKeepingAspect(picture.size(), cellRect);
    if (target.isEmpty())
        return;
    const QSize pixels(qMax(1, qRound(target.width() * pixelsPerPoint)),
                       qMax(1, qRound(target.height() * pixelsPerPoint)));
    // Never enlarge: a small picture keeps its own pixels and the device scales it.
    const QImage image = pixels.width() >= picture.width() ? picture
                         : cache                           ? cache->scaled(picture, pixels)
                                                           : scaledSmoothly(picture, pixels);
    painter.drawImage(target, image);
}

// Measurements and other marks over the picture where paintPicture put it, drawn as vectors
// at the device's resolution.
void paintPictureOverlay(QPainter& painter, const Picture& picture, QSize shownSize, const QRectF& cellRect)
{
    const PictureOverlay& overlay = picture.overlay();
    const QRectF target = fitRectKeepingAspect(shownSize, cellRect);
    if (overlay.isEmpty() || target.isEmpty())
        return;
    const QTransform toTarget = recipeGeometryTransform(picture.recipe(), picture.size()) *
                                QTransform::fromScale(target.width() / shownSize.width(),
                                                      target.height() / shownSize.height()) *
                                QTransform::fromTranslate(target.x(), target.y());
    painter.save();
    painter.setClipRect(target);
    // The painter counts in points: three quarters of a point stands for one screen pixel.
    paintOverlay(painter, overlay, toTarget, 0.75);
    painter.restore();
}

// Sizes are in points and so are the painter's coordinates; the device's own
// resolution must not scale the text a second time.
QFont sheetFont(const QPainter& painter, const QString& name, double points, bool bold = false)
{
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    return mappedFont(name, points * 72.0 / dpi, bold);
}

} // namespace

QImage SheetPictureCache::scaled(const QImage& picture, QSize size)
{
    Entry& entry = entries_[picture.cacheKey()];
    if (entry.size != size || entry.image.isNull()) {
        entry.size = size;
        entry.image = scaledSmoothly(picture, size);
    }
    return entry.image;
}

void paintSheetPage(QPainter& painter, const Sheet& sheet, const SheetLayout& layout, int pageIndex,
                    double pixelsPerPoint, SheetPictureCache* cache)
{
    if (pageIndex < 0 || pageIndex >= layout.pageCount())
        return;
    const SheetPage& page = layout.pages().at(pageIndex);
    const SheetPrintSettings& print = sheet.print;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRectF area;
    for (int row = page.firstRow; row <= page.lastRow; ++row) {
        for (int col = page.firstCol; col <= page.lastCol; ++col) {
            const QRectF rect = layout.cellRect(page, row, col);
            area = area.united(rect);
            const SheetCell& cell = sheet.cell(row, col);
            if (cell.shade >= 0 && print.color)
                painter.fillRect(rect, QColor(cell.shade, cell.shade, cell.shade));
            if (print.gridLines) {
                painter.setPen(QPen(QColor(192, 192, 192), 0.25));
                painter.drawRect(rect);
            }
            if (cell.border) {
                painter.setPen(QPen(Qt::black, 0.5));
                painter.drawRect(rect);
            }
            if (cell.picture.holdsPicture()) {
                const QImage shown = cell.picture.shownFullPixels();
                paintPicture(painter, shown, rect, pixelsPerPoint, cache);
                paintPictureOverlay(painter, cell.picture, shown.size(), rect);
            }
        }
    }
    // Texts last, so a text that runs on into the next cell is not painted over.
    painter.setPen(Qt::black);
    for (int row = page.firstRow; row <= page.lastRow; ++row) {
        for (int col = page.firstCol; col <= page.lastCol; ++col) {
            const SheetCell& cell = sheet.cell(row, col);
            if (cell.text.isEmpty())
                continue;
            painter.setFont(sheetFont(painter, cell.fontName.isEmpty() ? sheet.defaultFontName() : cell.fontName,
                                      cell.fontSize > 0 ? cell.fontSize : sheet.defaultFontSize(), cell.bold));
            const QRectF textRect = overflowRect(sheet, page, row, col, cell, layout.cellRect(page, row, col));
            painter.save();
            painter.setClipRect(textRect);
            drawTextInRuns(painter, textRect.adjusted(kTextPadding, 0, -kTextPadding, 0), cell.alignment, cell.text);
            painter.restore();
        }
    }
    painter.setFont(sheetFont(painter, sheet.defaultFontName(), sheet.defaultFontSize()));
    if (print.colHeaders) {
        for (int col = page.firstCol; col <= page.lastCol; ++col) {
            const QRectF cell = layout.cellRect(page, page.firstRow, col);
            paintHeaderCell(
                painter, QRectF(cell.x(), cell.y() - layout.colHeaderHeight(), cell.width(), layout.colHeaderHeight()),
                columnName(col), print.shadows);
        }
    }
    if (print.rowHeaders) {
        for (int row = page.firstRow; row <= page.lastRow; ++row) {
            const QRectF cell = layout.cellRect(page, row, page.firstCol);
            paintHeaderCell(
                painter, QRectF(cell.x() - layout.rowHeaderWidth(), cell.y(), layout.rowHeaderWidth(), cell.height()),
                QString::number(row), print.shadows);
        }
    }
    if (print.border && !area.isEmpty()) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area.adjusted(-layout.rowHeaderWidth(), -layout.colHeaderHeight(), 0, 0));
    }
    painter.restore();
}

} // namespace ortivue
