#pragma once

#include "capture/DrawingSettings.h"
#include "platform/picture/Picture.h"

#include <optional>

namespace ortivue {

// One press-drag-release of a drawing tool on the large view, in picture pixels.
// Freehand goes into the picture segment by segment; the straight line, rectangle and
// ellipse follow the pointer as one rubber shape shown on the screen only, and become
// part of the picture once, at the release, and only in edit mode.
class DrawingStroke {
public:
    // Starts a stroke with the tool now chosen.
    void press(qint16 tool, QPointF point);
    // A move with the left button held: freehand draws its segment into `picture` with
    // `pen`; the other shapes move their rubber shape.
    void move(QPointF point, Picture& picture, const PictureDrawing& pen);
    // Ends the stroke; draws the finished shape into `picture` in edit mode. True when
    // the picture changed.
    bool release(QPointF point, bool editMode, Picture& picture, const PictureDrawing& pen);

    bool active() const { return active_; }
    qint16 tool() const { return tool_; }
    // Where the next freehand segment starts (the start point for the other shapes).
    QPointF anchor() const { return start_; }
    // The one rubber shape to show now, if any.
    std::optional<DrawingShape> rubberShape() const;

private:
    std::optional<DrawingShape> shapeTo(QPointF point) const;

    bool active_ = false;
    bool moved_ = false;
    qint16 tool_ = DrawingSettings::Pointer;
    QPointF start_;
    QPointF current_;
};

} // namespace ortivue
