#pragma once

#include "platform/picture/PictureDrawing.h"

#include <QWidget>
#include <optional>

namespace ortivue {

class PictureBox;

// Lies over the large view and paints what a drawing tool shows on the screen only: the
// one rubber shape that follows the mouse, or the trail of a freehand stroke whose
// segments are already in the picture while the view's scaled picture is not rebuilt
// for every segment.
class RubberShapeOverlay : public QWidget {
    Q_OBJECT
public:
    explicit RubberShapeOverlay(PictureBox& view);

    // The shape in picture pixels, in place of everything shown; nothing hides it.
    void showShape(const std::optional<DrawingShape>& shape, const PictureDrawing& pen);
    // One more segment of a freehand trail, in picture pixels.
    void addSegment(const DrawingShape& segment, const PictureDrawing& pen);
    void clearShapes() { showShape(std::nullopt, pen_); }

    const QList<DrawingShape>& shapes() const { return shapes_; }
    // The newest shape shown, if any.
    std::optional<DrawingShape> shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PictureBox& view_;
    QList<DrawingShape> shapes_;
    PictureDrawing pen_;
};

} // namespace ortivue
