#pragma once

#include "platform/picture/PictureDrawing.h"

#include <QWidget>
#include <optional>

namespace ortivue {

class PictureBox;

// Lies over the large view and paints the one rubber shape of a drawing tool while the
// mouse moves; the picture itself is not touched until the shape is finished.
class RubberShapeOverlay : public QWidget {
    Q_OBJECT
public:
    explicit RubberShapeOverlay(PictureBox& view);

    // The shape in picture pixels; nothing hides it.
    void showShape(const std::optional<DrawingShape>& shape, const PictureDrawing& pen);
    const std::optional<DrawingShape>& shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PictureBox& view_;
    std::optional<DrawingShape> shape_;
    PictureDrawing pen_;
};

} // namespace ortivue
