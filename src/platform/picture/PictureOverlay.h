#pragma once

#include "platform/picture/ViewRecipe.h"

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTransform>

class QPainter;

namespace ortivue {

// One vector mark drawn over a picture and never into it: a line through `points` in the
// picture's continuous coordinates (pixel i spans i to i + 1) and its caption.
struct OverlayMark {
    QList<QPointF> points;
    QString caption;
    bool selected = false;

    bool operator==(const OverlayMark&) const = default;
};

// The marks a picture carries to every holder, view and print, and which filed picture they
// belong to (its register key and patient), so a window can change them at their source.
struct PictureOverlay {
    QString pictureKey;
    QString chartNo;
    QList<OverlayMark> marks;

    bool operator==(const PictureOverlay&) const = default;
    bool isEmpty() const { return marks.isEmpty(); }
    // The same marks after `transform` (original to shown coordinates).
    PictureOverlay mapped(const QTransform& transform) const;
};

// Maps the original's continuous coordinates onto those of the picture the recipe shows
// (crop, flips, then the quarter turns, as the pixels are made).
QTransform recipeGeometryTransform(const ViewRecipe& recipe, QSize original);

// Paints the marks; `toTarget` maps picture coordinates onto the painter's. `unit` is the
// size of one screen pixel in the painter's units (1 on screen; larger on a page), so lines
// and captions keep a readable size at any zoom. Without `smoothLines` the lines are drawn
// without antialiasing (the captions keep theirs).
void paintOverlay(QPainter& painter, const PictureOverlay& overlay, const QTransform& toTarget, double unit = 1.0,
                  bool smoothLines = true);

} // namespace ortivue
