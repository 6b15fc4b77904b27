/*
 * Draws eight 16-by-16 toolbar pictures with QPainter and saves each as a BMP file in the given
 * folder. A table pairs every file name with a drawing function and the ink its outline takes.
 * Each entry gets a fresh image filled with the background grey, is painted with antialiasing, and
 * is saved before the next one starts. The first file that cannot be saved stops the loop and puts
 * its path in `error`; files saved before it stay on disk.
 */
#include "workstation/DemoToolbarPictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace ortivue {

namespace {

constexpr int kSize = 16;
const QColor kBackground(192, 192, 192); // the toolbar's own grey, so the pictures sit flush

// A closed triangle centred on the middle row, y 8. Its tip is at x 13 when pointing right and at
// x 3 when pointing left. Its flat back edge runs from y 2 to y 14, at x 4 or x 12.
QPainterPath arrow(bool right)
{
    QPainterPath path;
    const double tip = right ? 13 : 3;
    const double back = right ? 4 : 12;
    path.moveTo(tip, 8);
    path.lineTo(back, 2);
    path.lineTo(back, 14);
    path.closeSubpath();
    return path;
}

void drawZoom(QPainter& p, const QColor& ink)
{
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(230, 240, 255));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
}

void drawPrinter(QPainter& p, const QColor& ink)
{
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    // Half-pixel coordinates put the 1-pixel outlines on pixel centres, so antialiasing does not
    // smear each edge over two pixels.
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(96, 96, 96));
    p.drawRect(QRectF(1.5, 6.5, 13, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

void drawSetup(QPainter& p, const QColor& ink)
{
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.setPen(QPen(QColor(0, 0, 160), 1, Qt::DotLine));
    p.drawRect(QRectF(5.5, 3.5, 5, 9));
}

// The ink argument is ignored, so the cross is always dark red whatever ink the table gives it.
void drawClose(QPainter& p, const QColor&)
{
    p.setPen(QPen(QColor(176, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

} // namespace

bool writeDemoToolbarPictures(const QString& folder, QString& error)
{
    const QColor ink(0, 0, 0);
    const QColor greyInk(128, 128, 128);
    // Gives a drawer bound to one direction and fill. The disabled forms differ from the enabled
    // ones only in their grey fill and grey outline ink.
    const auto arrowDrawer = [](bool right, QColor fill) {
        return [right, fill](QPainter& p, const QColor& ink) {
            p.setPen(QPen(ink, 1));
            p.setBrush(fill);
            p.drawPath(arrow(right));
        };
    };
    const struct {
        const char* name;
        std::function<void(QPainter&, const QColor&)> draw;
        QColor ink;
    } pictures[] = {
        {"RIGHT.BMP", arrowDrawer(true, QColor(0, 128, 0)), ink},
        {"RIGHTDIS.BMP", arrowDrawer(true, QColor(160, 160, 160)), greyInk},
        {"LEFT.BMP", arrowDrawer(false, QColor(0, 128, 0)), ink},
        {"LEFTDIS.BMP", arrowDrawer(false, QColor(160, 160, 160)), greyInk},
        {"ZOOM.BMP", drawZoom, ink},
        {"PRINT.BMP", drawPrinter, ink},
        {"SETUP.BMP", drawSetup, ink},
        {"CLOSE.BMP", drawClose, ink},
    };
    const QDir dir(folder);
    for (const auto& picture : pictures) {
        QImage image(kSize, kSize, QImage::Format_RGB888);
        image.fill(kBackground);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.draw(painter, picture.ink);
        // Painting is ended before the image is saved.
        painter.end();
        const QString path = dir.filePath(QString::fromLatin1(picture.name));
        if (!image.save(path, "BMP")) {
            error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

} // namespace ortivue
