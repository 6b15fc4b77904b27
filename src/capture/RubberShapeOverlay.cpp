/*
 * Paints rubber shapes and freehand trails in a child widget laid over a PictureBox. showShape
 * replaces what is shown with at most one shape, and addSegment extends a trail. paintEvent maps
 * each stored shape from picture pixels to box coordinates on every paint. An event filter on the
 * view keeps the overlay the same size as the view.
 */
#include "capture/RubberShapeOverlay.h"

#include "widgets/PictureBox.h"

#include <QEvent>
#include <QPainter>

namespace ortivue {

RubberShapeOverlay::RubberShapeOverlay(PictureBox& view)
    : QWidget(&view)
    , view_(view)
{
    // Clicks and drags pass through to the view beneath, so the drawing tool still gets the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view.rect());
    view.installEventFilter(this);
    hide();
}

void RubberShapeOverlay::showShape(const std::optional<DrawingShape>& shape, const PictureDrawing& pen)
{
    shapes_.clear();
    if (shape)
        shapes_.append(*shape);
    pen_ = pen;
    // An empty shape hides the overlay instead of leaving it up with nothing to paint.
    setVisible(!shapes_.isEmpty());
    raise();
    update();
}

void RubberShapeOverlay::addSegment(const DrawingShape& segment, const PictureDrawing& pen)
{
    shapes_.append(segment);
    pen_ = pen;
    if (!isVisible()) {
        show();
        raise();
    }
    update();
}

std::optional<DrawingShape> RubberShapeOverlay::shape() const
{
    if (shapes_.isEmpty())
        return std::nullopt;
    return shapes_.last();
}

bool RubberShapeOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &view_ && event->type() == QEvent::Resize)
        setGeometry(view_.rect());
    return QWidget::eventFilter(watched, event);
}

void RubberShapeOverlay::paintEvent(QPaintEvent*)
{
    const ViewMapping mapping = view_.viewMapping();
    // Nothing is painted until the view has a valid mapping, because picture pixels cannot be
    // placed before then.
    if (shapes_.isEmpty() || !mapping.isValid())
        return;
    QPainter painter(this);
    // The overlay is see-through: the shapes are painted plainly over the picture.
    PictureDrawing screenPen = pen_;
    screenPen.mode = DrawingMode::Copy;
    for (const DrawingShape& shape : shapes_) {
        DrawingShape onScreen = shape;
        onScreen.from = mapping.pictureToBox(shape.from);
        onScreen.to = mapping.pictureToBox(shape.to);
        onScreen.box = mapping.pictureToBox(shape.box);
        screenPen.paint(painter, onScreen, palette());
    }
}

} // namespace ortivue
