#pragma once

#include <QList>
#include <QRectF>
#include <QSize>

namespace ortivue {

// Where the enlarged viewer puts its pictures, in twips of a window W × H. Every box is
// given a height from the number of pictures, and a width that keeps the picture's
// proportions on screen; the width is not limited, so a wide picture may overlap its
// neighbour or run past the window's edge.
class PicShowLayout {
public:
    static constexpr int kMaxPictures = 8;
    // Kept free above and below each box.
    static constexpr double kHeightReduction = 200;

    // `tppx`, `tppy`: the screen's twips per pixel in x and y.
    explicit PicShowLayout(QSizeF windowTwips, double tppx = 15, double tppy = 15);

    // Box height for `count` pictures; 0 for a count outside 1 to 8.
    double boxHeight(int count) const;
    // Box width for a box of `height` showing a picture of `picture` pixels. An empty
    // picture is taken as 4:3, so that its box (which shows why it is empty) has a size.
    double widthByAspect(double height, QSize picture) const;

    // Box `index` (0-based) of a layout of `count` pictures.
    QRectF boxRect(int count, int index, QSize picture) const;
    // A single picture centred in the window: the layout of one, an enlarged picture,
    // the slideshow's centre picture.
    QRectF singleRect(QSize picture) const;
    // All boxes of a layout of pictures.size() pictures; nothing for more than eight.
    QList<QRectF> layout(const QList<QSize>& pictures) const;

private:
    double width_;
    double height_;
    double tppx_;
    double tppy_;
};

} // namespace ortivue
