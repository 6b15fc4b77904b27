#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QString>

class QImage;
class QPainter;
class QPixmap;

namespace ortivue {

// Numbered repaint transitions of a picture box: number 0 is a plain repaint, numbers
// 1 to kTransitionCount are distinct animated effects. They come from a few families
// (wipes, pushes, blinds, irises, dissolves, zooms, sweeps...) with their parameters
// varied, so that a slideshow walking the numbers shows a new effect at every step.
inline constexpr int kTransitionCount = 113;
// A soft cross-fade, for a first picture that should simply appear.
inline constexpr int kFadeTransition = 85;

// One frame of a transition: the old view is drawn moved by `oldOffset`, then the new
// view, laid over `newTarget`, shows through `newRegion` (or `newShape` when
// `usesShape`) at `newOpacity`. All in the coordinates of the painted area.
struct TransitionFrame {
    QPointF oldOffset;
    QRectF newTarget;
    QRegion newRegion;
    QPainterPath newShape;
    bool usesShape = false;
    qreal newOpacity = 1.0;
};

bool isAnimatedTransition(int number);
// A short name of the effect, for logs and test messages.
QString transitionName(int number);

// The frame of transition `number` at `progress` (0 = only the old view, 1 = only the new).
TransitionFrame transitionFrame(int number, qreal progress, const QRect& area);

// Paints that frame; `from` and `to` are full views of the area (any device pixel ratio).
void paintTransition(QPainter& painter, const QRect& area, const QPixmap& from, const QPixmap& to,
                     int number, qreal progress);
void paintTransition(QPainter& painter, const QRect& area, const QImage& from, const QImage& to,
                     int number, qreal progress);

} // namespace ortivue
