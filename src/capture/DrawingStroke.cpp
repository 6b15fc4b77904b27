/*
 * Tracks one mouse stroke from press to release. press records the tool and start point. move
 * either draws freehand segments straight into the picture or only updates the current point.
 * release ends the stroke and commits the line, rectangle or ellipse that shapeTo builds, while
 * rubberShape gives the preview between moves.
 */
#include "capture/DrawingStroke.h"

#include <cmath>

namespace ortivue {

void DrawingStroke::press(qint16 tool, QPointF point)
{
    active_ = true;
    moved_ = false;
    tool_ = tool;
    start_ = current_ = point;
}

std::optional<DrawingShape> DrawingStroke::shapeTo(QPointF point) const
{
    // The box is normalised so dragging up or left still gives a positive size: from (10,20) to
    // (4,30) gives left 4, top 20, width 6, height 10.
    const qreal left = std::min(start_.x(), point.x());
    const qreal top = std::min(start_.y(), point.y());
    const qreal width = std::abs(start_.x() - point.x());
    const qreal height = std::abs(start_.y() - point.y());
    switch (tool_) {
    case DrawingSettings::StraightLine:
        return DrawingShape::line(start_, point);
    case DrawingSettings::Rectangle:
        return DrawingShape::rectangle(left, top, width, height);
    case DrawingSettings::Ellipse:
        return DrawingShape::ellipse(left, top, width, height);
    default:
        // Freehand, text and pointer have no shape here, so nothing is previewed or committed for
        // them at the release.
        return std::nullopt;
    }
}

void DrawingStroke::move(QPointF point, Picture& picture, const PictureDrawing& pen)
{
    if (!active_)
        return;
    if (tool_ == DrawingSettings::Freehand) {
        pen.drawInto(picture, DrawingShape::line(start_, point));
        start_ = point; // the next segment starts where this one ended
    }
    current_ = point;
    moved_ = true;
}

bool DrawingStroke::release(QPointF point, bool editMode, Picture& picture, const PictureDrawing& pen)
{
    if (!active_)
        return false;
    // The stroke ends before the checks below, so even when nothing is drawn later moves are
    // ignored.
    active_ = false;
    current_ = point;
    if (!editMode || !picture.holdsPicture())
        return false;
    const std::optional<DrawingShape> shape = shapeTo(point);
    if (!shape)
        return false;
    pen.drawInto(picture, *shape);
    return true;
}

std::optional<DrawingShape> DrawingStroke::rubberShape() const
{
    // No preview shows until the pointer has moved at least once after the press.
    if (!active_ || !moved_)
        return std::nullopt;
    return shapeTo(current_);
}

} // namespace ortivue
