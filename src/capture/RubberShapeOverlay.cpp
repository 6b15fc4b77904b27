#include "capture/RubberShapeOverlay.h"

#include "widgets/PictureBox.h"

#include <QEvent>
#include <QPainter>

namespace ortivue {

RubberShapeOverlay::RubberShapeOverlay(PictureBox& view)
    : QWidget(&view)
    , view_(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view.rect());
    view.installEventFilter(this);
    hide();
}

void RubberShapeOverlay::showShape(const std::optional<DrawingShape>& shape, const PictureDrawing& pen)
{
    shape_ = shape;
    pen_ = pen;
    setVisible(shape_.has_value());
    raise();
    update();
}

bool RubberShapeOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &view_ && event->type() == QEvent::Resize)
        setGeometry(view_.rect());
    return QWidget::eventFilter(watched, event);
}

void RubberShapeOverlay::paintEvent(QPaintEvent*)
{
    if (!shape_)
        return;
    const ViewMapping mapping = view_.viewMapping();
    if (!mapping.isValid())
        return;
    DrawingShape onScreen = *shape_;
    onScreen.from = mapping.pictureToBox(shape_->from);
    onScreen.to = mapping.pictureToBox(shape_->to);
    onScreen.box = mapping.pictureToBox(shape_->box);
    QPainter painter(this);
    // The overlay is see-through: the shape is painted plainly over the picture.
    PictureDrawing screenPen = pen_;
    screenPen.mode = DrawingMode::Copy;
    screenPen.paint(painter, onScreen, palette());
}

} // namespace ortivue
