/*
 * Computes the enlarged viewer's boxes in window twips. A single picture is centred at two-thirds
 * of the height. Larger layouts put two pictures to a row, and an odd last picture is centred on
 * its own. The width comes from each picture's proportions, converted through the twips-per-pixel
 * factors.
 */
#include "viewer/PicShowLayout.h"

namespace ortivue {

namespace {
// Rows needed at two pictures a row, rounding up: 5 pictures need 3 rows.
int rowsFor(int count) { return (count + 1) / 2; }
} // namespace

PicShowLayout::PicShowLayout(QSizeF windowTwips, double tppx, double tppy)
    : width_(windowTwips.width()), height_(windowTwips.height()), tppx_(tppx), tppy_(tppy)
{
}

double PicShowLayout::boxHeight(int count) const
{
    if (count < 1 || count > kMaxPictures)
        return 0;
    if (count == 1)
        return 2 * height_ / 3 - kHeightReduction;
    // Two pictures share one row but still get the height of two rows.
    const int rows = count == 2 ? 2 : rowsFor(count);
    return height_ / rows - kHeightReduction;
}

double PicShowLayout::widthByAspect(double height, QSize picture) const
{
    if (picture.isEmpty())
        picture = QSize(4, 3);
    // Pixels are converted to twips on each axis before the ratio is taken. A 800 × 600 picture at
    // 15/15 with h = 3000 gives w = 4000.
    return height * (picture.width() * tppx_) / (picture.height() * tppy_);
}

QRectF PicShowLayout::singleRect(QSize picture) const
{
    const double h = 2 * height_ / 3 - kHeightReduction;
    const double w = widthByAspect(h, picture);
    return QRectF((width_ - w) / 2, (height_ - h) / 2, w, h);
}

QRectF PicShowLayout::boxRect(int count, int index, QSize picture) const
{
    if (count < 1 || count > kMaxPictures || index < 0 || index >= count)
        return {};
    if (count == 1)
        return singleRect(picture);

    const double h = boxHeight(count);
    const double w = widthByAspect(h, picture);
    const int row = index / 2;
    // Two pictures each get the full window height as their row, so their boxes are centred
    // vertically.
    const double rowHeight = count == 2 ? height_ : height_ / rowsFor(count);
    const double top = row * rowHeight + (rowHeight - h) / 2;

    // With an odd count, the last box is centred across the whole width; every other box is
    // centred in its half of the window.
    const bool lastAlone = count % 2 == 1 && index == count - 1;
    double left = 0;
    if (lastAlone)
        left = (width_ - w) / 2;
    else if (index % 2 == 0)
        left = (width_ / 2 - w) / 2;
    else
        left = width_ / 2 + (width_ / 2 - w) / 2;
    return QRectF(left, top, w, h);
}

QList<QRectF> PicShowLayout::layout(const QList<QSize>& pictures) const
{
    QList<QRectF> boxes;
    const int count = int(pictures.size());
    if (count < 1 || count > kMaxPictures)
        return boxes;
    for (int index = 0; index < count; ++index)
        boxes << boxRect(count, index, pictures[index]);
    return boxes;
}

} // namespace ortivue
