#include "widgets/PictureBox.h"

#include "platform/picture/ShownView.h"
#include "widgets/Transitions.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QThreadPool>
#include <QVariantAnimation>

#include <cmath>
#include <new>

namespace ortivue {

namespace {
constexpr int kHighlightWidth = 3;
const QColor kHighlightColour(255, 200, 0);

// The size of the picture's pixels that cover `part` (in full-picture pixels) at `target`
// device pixels.
QSize neededFor(const Picture& picture, const QRect& part, QSize target)
{
    const QSize full = picture.size();
    return {int(std::ceil(double(full.width()) * target.width() / part.width())),
            int(std::ceil(double(full.height()) * target.height() / part.height()))};
}

// `part` of the 32-bit `pixels` without copying them.
QImage borrowedPart(const QImage& pixels, const QRect& part)
{
    return QImage(pixels.constScanLine(part.top()) + size_t(part.left()) * 4, part.width(), part.height(),
                  pixels.bytesPerLine(), pixels.format());
}

// `part` of 8- or 24-bit `pixels` as 32-bit pixels in `scratch`, which is reused while the
// part keeps its size.
const QImage& convertedPart(const QImage& pixels, const QRect& part, QImage& scratch)
{
    if (scratch.size() != part.size() || scratch.format() != QImage::Format_RGB32)
        scratch = QImage(part.size(), QImage::Format_RGB32);
    const bool grey = pixels.format() == QImage::Format_Grayscale8;
    const bool colour = pixels.format() == QImage::Format_RGB888;
    for (int y = 0; y < part.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(scratch.scanLine(y));
        const uchar* in = pixels.constScanLine(part.top() + y);
        if (grey) {
            in += part.left();
            for (int x = 0; x < part.width(); ++x)
                out[x] = qRgb(in[x], in[x], in[x]);
        } else if (colour) {
            in += size_t(part.left()) * 3;
            for (int x = 0; x < part.width(); ++x, in += 3)
                out[x] = qRgb(in[0], in[1], in[2]);
        } else {
            for (int x = 0; x < part.width(); ++x)
                out[x] = pixels.pixel(part.left() + x, part.top() + y);
        }
    }
    return scratch;
}

// The `part` of `pixels` scaled to `target` device pixels in one smooth (area-averaging)
// pass over 32-bit pixels.
QImage scaledView(const QImage& pixels, const QRect& part, QSize target, QImage& scratch)
{
    const bool thirtyTwoBit = pixels.format() == QImage::Format_RGB32 || pixels.format() == QImage::Format_ARGB32
                              || pixels.format() == QImage::Format_ARGB32_Premultiplied;
    if (thirtyTwoBit)
        return borrowedPart(pixels, part).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return convertedPart(pixels, part, scratch).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() = default;

void PictureBox::setPicture(const Picture& picture)
{
    finishTransition();
    if (zoomPart_ && picture.size() != picture_.size())
        zoomPart_.reset();
    picture_ = picture;
    changed();
}

void PictureBox::clearPicture()
{
    finishTransition();
    picture_.clear();
    zoomPart_.reset();
    changed();
}

void PictureBox::setEmptyText(const QString& text)
{
    emptyText_ = text;
    changed();
}

void PictureBox::setFitMode(FitMode mode)
{
    fitMode_ = mode;
    changed();
}

void PictureBox::setBackground(const QColor& colour)
{
    background_ = colour;
    changed();
}

void PictureBox::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QPointF PictureBox::toUnits(QPointF boxPixels) const
{
    return unit_ == ScaleUnit::Twips ? boxPixels * kTwipsPerPixel : boxPixels;
}

QPointF PictureBox::fromUnits(QPointF units) const
{
    return unit_ == ScaleUnit::Twips ? units / kTwipsPerPixel : units;
}

QRectF PictureBox::toUnits(const QRectF& boxPixels) const
{
    return QRectF(toUnits(boxPixels.topLeft()), toUnits(boxPixels.bottomRight()));
}

QRectF PictureBox::fromUnits(const QRectF& units) const
{
    return QRectF(fromUnits(units.topLeft()), fromUnits(units.bottomRight()));
}

ViewMapping PictureBox::viewMapping() const
{
    if (!picture_.holdsPicture() || size().isEmpty())
        return {};
    if (showsRecipe())
        return wholePictureView(picture_.shownSize(), size(), fitMode_);
    ViewMapping mapping = zoomPart_ ? ViewMapping{*zoomPart_, QRectF(rect())}
                                    : wholePictureView(picture_.size(), size(), fitMode_);
    if (sourceRect_)
        mapping.source = *sourceRect_;
    if (destinationRect_)
        mapping.destination = *destinationRect_;
    return mapping;
}

QTransform PictureBox::originalToBox() const
{
    const ViewMapping mapping = viewMapping();
    if (!mapping.isValid())
        return {};
    const QTransform shown = showsRecipe() ? recipeGeometryTransform(picture_.recipe(), picture_.size()) : QTransform();
    const double sx = mapping.destination.width() / mapping.source.width();
    const double sy = mapping.destination.height() / mapping.source.height();
    return shown * QTransform::fromTranslate(-mapping.source.x(), -mapping.source.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(mapping.destination.x(), mapping.destination.y());
}

void PictureBox::setOverlay(const PictureOverlay& overlay)
{
    if (overlay == picture_.overlay())
        return;
    picture_.setOverlay(overlay);
    update();
}

void PictureBox::setRubberBandEnabled(bool enabled)
{
    rubberBandEnabled_ = enabled;
    if (!enabled && rubberBand_) {
        rubberBand_->hide();
        bandOrigin_.reset();
    }
}

void PictureBox::zoomTo(const QRectF& unitsRect)
{
    const ViewMapping current = viewMapping();
    const ViewMapping zoomed = zoomedView(current, fromUnits(unitsRect), picture_.size(), size());
    if (!zoomed.isValid() || zoomed.source == current.source)
        return;
    zoomPart_ = zoomed.source;
    changed();
}

void PictureBox::showWholePicture()
{
    if (!zoomPart_)
        return;
    zoomPart_.reset();
    changed();
}

void PictureBox::setSourceRect(const QRectF& picturePixels)
{
    sourceRect_ = picturePixels;
    changed();
}

void PictureBox::setSourceClipRect(const QRectF& picturePixels)
{
    sourceClip_ = picturePixels;
    changed();
}

void PictureBox::setDestinationRect(const QRectF& units)
{
    destinationRect_ = fromUnits(units);
    changed();
}

void PictureBox::setDestinationClipRect(const QRectF& units)
{
    destinationClip_ = fromUnits(units);
    changed();
}

void PictureBox::resetViewRects()
{
    sourceRect_.reset();
    sourceClip_.reset();
    destinationRect_.reset();
    destinationClip_.reset();
    changed();
}

void PictureBox::setAutoRepaint(bool on)
{
    autoRepaint_ = on;
    if (on)
        update();
}

void PictureBox::repaintView()
{
    ensureView();
    update();
}

void PictureBox::changed()
{
    if (autoRepaint_)
        update();
}

QSize PictureBox::deviceSize() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

PictureBox::ViewKey PictureBox::currentKey() const
{
    ViewKey key;
    key.picture = picture_.contentKey();
    key.deviceSize = deviceSize();
    const ViewMapping mapping = viewMapping();
    key.source = mapping.source;
    key.destination = mapping.destination;
    key.sourceClip = sourceClip_.value_or(QRectF());
    key.destinationClip = destinationClip_.value_or(QRectF());
    key.fit = fitMode_;
    key.emptyText = picture_.holdsPicture() ? QString() : emptyText_;
    key.background = background_.rgba();
    key.recipe = picture_.recipe();
    return key;
}

bool PictureBox::showsRecipe() const
{
    return !picture_.recipe().isIdentity() && !zoomPart_ && !sourceRect_ && !destinationRect_;
}

void PictureBox::ensureView()
{
    const ViewKey key = currentKey();
    if (!view_.isNull() && !viewStale_ && key == viewKey_)
        return;
    QSize sharpen;
    buildView(sharpen);
    viewStale_ = false;
    viewKey_ = key;
    ++viewBuilds_;
    if (sharpen.isValid())
        sharpenInBackground(sharpen);
}

void PictureBox::sharpenInBackground(QSize needed)
{
    if (sharpening_)
        return;
    sharpening_ = true;
    const QPointer<PictureBox> self(this);
    const Picture picture = picture_;
    QThreadPool::globalInstance()->start([self, picture, needed] {
        try {
            picture.viewImage(needed);
        } catch (const std::bad_alloc&) {
        }
        // The box may be gone by now: it is looked at on its own thread only.
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (!self)
                    return;
                self->sharpening_ = false;
                // Rebuilt at the next paint over the view shown meanwhile: no flicker. A box
                // given another picture meanwhile had its own sharpening skipped, so that
                // paint asks for it.
                self->viewStale_ = true;
                self->update();
            },
            Qt::QueuedConnection);
    });
}

namespace {

// Fills `canvas` outside `inner` (the picture's place) with `colour`.
void fillAround(QImage& canvas, const QRect& inner, const QColor& colour)
{
    if (inner.isEmpty()) {
        canvas.fill(colour);
        return;
    }
    QPainter painter(&canvas);
    const QRect all = canvas.rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), inner.top() - all.top()), colour);
    painter.fillRect(QRect(all.left(), inner.bottom() + 1, all.width(), all.bottom() - inner.bottom()), colour);
    painter.fillRect(QRect(all.left(), inner.top(), inner.left() - all.left(), inner.height()), colour);
    painter.fillRect(QRect(inner.right() + 1, inner.top(), all.right() - inner.right(), inner.height()), colour);
}

} // namespace

void PictureBox::buildView(QSize& sharpen)
{
    sharpen = QSize();
    const qreal ratio = devicePixelRatioF();
    const QSize size = deviceSize().expandedTo(QSize(1, 1));
    // A slider step rewrites the same pixels: no allocation, and no copy on writing them.
    if (view_.size() != size || !view_.isDetached())
        view_ = QImage(size, QImage::Format_RGB32);
    QImage& canvas = view_;
    const ViewMapping mapping = viewMapping();
    if (picture_.holdsPicture() && mapping.isValid() && showsRecipe() && !destinationClip_) {
        // A slider step: the tone table goes straight from the kept geometry into the canvas,
        // and only the margins around the picture are filled.
        const QRectF target = mapping.destination;
        const QRect device(QPoint(qRound(target.left() * ratio), qRound(target.top() * ratio)),
                           QSize(qMax(1, qRound(target.width() * ratio)), qMax(1, qRound(target.height() * ratio))));
        if (canvas.devicePixelRatio() != ratio)
            canvas.setDevicePixelRatio(ratio);
        fillAround(canvas, device.intersected(canvas.rect()), background_);
        if (!shownViews_.buildInto(picture_, device.size(), canvas, device.topLeft(), sharpen))
            canvas.fill(background_);
        return;
    }
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(background_);
    QPainter painter(&canvas);

    if (picture_.holdsPicture() && mapping.isValid() && showsRecipe()) {
        const QRectF target = mapping.destination;
        const QSize targetDevice(qMax(1, qRound(target.width() * ratio)), qMax(1, qRound(target.height() * ratio)));
        QImage shown = shownViews_.build(picture_, targetDevice, sharpen);
        shown.setDevicePixelRatio(ratio);
        painter.setClipRect(*destinationClip_);
        painter.drawImage(target.topLeft(), shown);
    } else if (picture_.holdsPicture() && mapping.isValid()) {
        // Scale only the part that is shown, straight to device pixels: painting then copies.
        const QRect part = mapping.source.toAlignedRect().intersected(QRect(QPoint(), picture_.size()));
        if (!part.isEmpty()) {
            const QRectF target = mapping.pictureToBox(QRectF(part));
            const QSize targetDevice(qMax(1, qRound(target.width() * ratio)), qMax(1, qRound(target.height() * ratio)));
            QRect pixelPart = part;
            const QSize needed = neededFor(picture_, part, targetDevice);
            bool sharp = true;
            const QImage pixels = heldPixelsCovering(picture_, pixelPart, needed, sharp);
            if (!sharp)
                sharpen = needed;
            QImage scaled = pixelPart.isEmpty() ? QImage()
                                                : scaledView(pixels, pixelPart, targetDevice, scratch_);
            scaled.setDevicePixelRatio(ratio);
            if (sourceClip_)
                painter.setClipRect(mapping.pictureToBox(*sourceClip_));
            if (destinationClip_)
                painter.setClipRect(*destinationClip_, sourceClip_ ? Qt::IntersectClip : Qt::ReplaceClip);
            painter.drawImage(target.topLeft(), scaled);
        }
    } else if (!picture_.holdsPicture() && !emptyText_.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(QRectF(rect()).adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
    }
}

void PictureBox::paintEvent(QPaintEvent*)
{
    // With automatic repaint off the box keeps showing what it showed, unless it has no
    // view of its present size at all.
    if (autoRepaint_ || view_.isNull() || viewKey_.deviceSize != deviceSize())
        ensureView();

    QPainter painter(this);
    if (transitionNumber_ != 0)
        paintTransition(painter, rect(), transitionFrom_, view_, transitionNumber_, transitionProgress_);
    else
        painter.drawImage(QRectF(rect()), view_, QRectF(view_.rect()));
    if (!picture_.overlay().isEmpty() && transitionNumber_ == 0) {
        painter.save();
        painter.setClipRect(rect());
        paintOverlay(painter, picture_.overlay(), originalToBox());
        painter.restore();
    }
    if (selected_) {
        QPen pen(kHighlightColour, kHighlightWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void PictureBox::repaintWithTransition(int number)
{
    finishTransition();
    if (!isAnimatedTransition(number) || transitionDuration_ <= 0 || size().isEmpty()) {
        repaintView();
        emit transitionFinished();
        return;
    }
    // A copy of its own: the kept view is rewritten in place.
    QImage from = view_.copy();
    if (from.isNull()) {
        from = QImage(deviceSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        from.setDevicePixelRatio(devicePixelRatioF());
        from.fill(background_);
    }
    ensureView();
    transitionFrom_ = from;
    transitionNumber_ = number;
    transitionProgress_ = 0;

    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            transitionProgress_ = value.toReal();
            update();
        });
        connect(animation_, &QVariantAnimation::finished, this, &PictureBox::finishTransition);
    }
    animation_->setDuration(transitionDuration_);
    animation_->start();
}

void PictureBox::finishTransition()
{
    if (transitionNumber_ == 0)
        return;
    transitionNumber_ = 0;
    transitionFrom_ = QImage();
    if (animation_ && animation_->state() == QAbstractAnimation::Running) {
        QSignalBlocker block(animation_);
        animation_->stop();
    }
    update();
    emit transitionFinished();
}

void PictureBox::drawShape(const PictureDrawing& drawing, const DrawingShape& shapeInUnits)
{
    const ViewMapping mapping = viewMapping();
    if (!picture_.holdsPicture() || !mapping.isValid())
        return;
    finishTransition();
    DrawingShape onPicture = shapeInUnits;
    onPicture.from = mapping.boxToPicture(fromUnits(shapeInUnits.from));
    onPicture.to = mapping.boxToPicture(fromUnits(shapeInUnits.to));
    onPicture.box = mapping.boxToPicture(fromUnits(shapeInUnits.box));
    drawing.drawInto(picture_, onPicture, palette());
    changed();
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    emit mouseDown(event->button(), event->modifiers(), toUnits(position));
    if (event->button() != Qt::LeftButton)
        return;
    // The handler of mouseDown may just have switched the rubber band on for this press.
    if (rubberBandEnabled_) {
        if (!rubberBand_)
            rubberBand_ = new QRubberBand(QRubberBand::Rectangle, this);
        bandOrigin_ = position.toPoint();
        rubberBand_->setGeometry(QRect(*bandOrigin_, QSize()));
        rubberBand_->show();
    } else if (dragEnabled_ && holdsPicture()) {
        dragStart_ = position.toPoint();
    }
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (bandOrigin_ && rubberBand_) {
        rubberBand_->setGeometry(QRect(*bandOrigin_, position).normalized());
    } else if (dragStart_ && (event->buttons() & Qt::LeftButton) &&
               (position - *dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        dragStart_.reset();
        startDrag();
        return;
    }
    emit mouseMove(event->buttons(), event->modifiers(), toUnits(event->position()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    dragStart_.reset();
    if (event->button() == Qt::LeftButton && bandOrigin_ && rubberBand_) {
        const QRectF band = QRectF(QPointF(*bandOrigin_), event->position()).normalized();
        bandOrigin_.reset();
        rubberBand_->hide();
        emit rubberBandEnded(toUnits(band));
    }
    emit mouseUp(event->button(), event->modifiers(), toUnits(event->position()));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double-click as this event only; holders expect it
    // as a mouse-down like the first one, followed by the double-click.
    mousePressEvent(event);
    emit doubleClicked();
}

} // namespace ortivue
