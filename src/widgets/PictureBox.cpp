/*
 * Implements the box's state changes, view geometry, background sharpening, transitions and mouse
 * handling. Setters store state and call changed(), which repaints only while automatic repaint is
 * on. ensureView() compares a ViewKey of everything the painted view depends on with the key of
 * the kept view, and rebuilds only when they differ or when background sharpening has marked the
 * view stale. viewMapping() and originalToBox() derive the picture-to-box geometry from the fit
 * mode, the zoom part and the source and destination rectangles. A transition copies the shown
 * view, rebuilds, then animates a progress from 0 to 1 until finishTransition() clears it.
 */
#include "widgets/PictureBox.h"

#include "platform/picture/ShownView.h"
#include "widgets/Transitions.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QThreadPool>
#include <QVariantAnimation>

#include <new>

namespace ortivue {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setMouseTracking(true);
    // The box paints every one of its pixels, so Qt skips erasing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() = default;

void PictureBox::setPicture(const Picture& picture)
{
    // Ends a running transition, emitting transitionFinished, before the picture changes.
    finishTransition();
    // A zoomed part survives only a picture of the same size, where its picture-pixel rectangle
    // still fits.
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
    // Mapped corner by corner, so the width and height scale with the corners.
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
    // A recipe is shown only with zoom and the source and destination rectangles all unset, so the
    // whole shown size fits the box.
    if (showsRecipe())
        return wholePictureView(picture_.shownSize(), size(), fitMode_);
    // A zoomed part fills the whole box; otherwise the whole picture fits by the fit mode. Source
    // and destination rectangles then override either side.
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
    // The recipe's geometry comes first, taking original coordinates to those of the shown
    // picture.
    const QTransform shown = showsRecipe() ? recipeGeometryTransform(picture_.recipe(), picture_.size()) : QTransform();
    // E.g. source 0,0 400x300 into destination 0,0 800x600 gives sx = sy = 2, so picture point
    // (10,20) lands at box (20,40). QTransform applies the factors left to right.
    const double sx = mapping.destination.width() / mapping.source.width();
    const double sy = mapping.destination.height() / mapping.source.height();
    return shown * QTransform::fromTranslate(-mapping.source.x(), -mapping.source.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(mapping.destination.x(), mapping.destination.y());
}

void PictureBox::setOverlay(const PictureOverlay& overlay)
{
    // An equal overlay causes no repaint. A different one calls update() directly rather than
    // changed(), so it shows even with automatic repaint off.
    if (overlay == picture_.overlay())
        return;
    picture_.setOverlay(overlay);
    update();
}

void PictureBox::setRubberBandEnabled(bool enabled)
{
    rubberBandEnabled_ = enabled;
    // Switching off in the middle of a drag hides the band and drops its origin, so no
    // rubberBandEnded follows.
    if (!enabled && rubberBand_) {
        rubberBand_->hide();
        bandOrigin_.reset();
    }
}

void PictureBox::zoomTo(const QRectF& unitsRect)
{
    const ViewMapping current = viewMapping();
    // The rectangle goes from units to box pixels before zoomedView works out the picture part.
    const ViewMapping zoomed = zoomedView(current, fromUnits(unitsRect), picture_.size(), size());
    // A zoom that is invalid, or that shows the part already shown, leaves the box untouched and
    // unpainted.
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
    // Destination rectangles are stored in box pixels; source rectangles stay in picture pixels.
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
    // From now on the kept view is what the box shows until told to repaint.
    if (!on)
        shownView();
    // Turning it on repaints at once, showing the changes made while it was off.
    autoRepaint_ = on;
    if (on)
        update();
}

void PictureBox::repaintView()
{
    // Builds the view even with automatic repaint off, so the update paints the current state.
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
    // E.g. a 301 by 200 box at ratio 1.5 gives qRound(451.5) = 452 by 300 device pixels.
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
    // The empty text counts only for an empty box, so changing it never rebuilds a shown picture.
    key.emptyText = picture_.holdsPicture() ? QString() : emptyText_;
    key.background = background_.rgba();
    key.recipe = picture_.recipe();
    return key;
}

bool PictureBox::showsRecipe() const
{
    // Any zoom, source rectangle or destination rectangle shows the filed pixels without the
    // recipe.
    return !picture_.recipe().isIdentity() && !zoomPart_ && !sourceRect_ && !destinationRect_;
}

void PictureBox::ensureView()
{
    const ViewKey key = currentKey();
    // Rebuilds when there is no view yet, when sharper pixels have arrived, or when anything in
    // the key changed.
    if (!view_.isNull() && !viewStale_ && key == viewKey_)
        return;
    QSize sharpen;
    buildView(sharpen);
    viewStale_ = false;
    viewKey_ = key;
    ++viewBuilds_;
    // A valid sharpen size means a smaller view stood in; the full-size pixels are then decoded
    // off the window's thread.
    if (sharpen.isValid())
        sharpenInBackground(sharpen);
}

void PictureBox::sharpenInBackground(QSize needed)
{
    // Only one background decode runs per box at a time. A request made meanwhile is skipped, and
    // the stale rebuild that follows asks again.
    if (sharpening_)
        return;
    sharpening_ = true;
    const QPointer<PictureBox> self(this);
    // The worker gets its own copy of the picture, so it never reads the box's member.
    const Picture picture = picture_;
    QThreadPool::globalInstance()->start([self, picture, needed] {
        try {
            // The returned image is dropped here. A failed allocation is swallowed, so the
            // completion below still runs.
            picture.viewImage(needed);
        } catch (const std::bad_alloc&) {
        }
        // The box may be gone by now: it is looked at on its own thread only.
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                // The QPointer reads null once the box has been destroyed.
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

void PictureBox::repaintWithTransition(int number)
{
    finishTransition();
    // Zero or unknown numbers, a non-positive duration or an empty box repaint at once, still
    // emitting transitionFinished.
    if (!isAnimatedTransition(number) || transitionDuration_ <= 0 || size().isEmpty()) {
        repaintView();
        emit transitionFinished();
        return;
    }
    // A copy of its own: the kept view is rewritten in place.
    QImage from = shownView().copy();
    if (from.isNull()) {
        // With nothing shown yet, the transition starts from a background-filled frame of at least
        // 1x1 device pixels.
        from = QImage(deviceSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        from.setDevicePixelRatio(devicePixelRatioF());
        from.fill(background_);
    }
    // The new view is built before the animation starts, so every frame moves toward it.
    ensureView();
    transitionFrom_ = from;
    transitionNumber_ = number;
    transitionProgress_ = 0;

    // The animation and its connections are made once and reused by later transitions.
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            transitionProgress_ = value.toReal();
            update();
        });
        // A natural end goes through finishTransition, which clears the state and emits
        // transitionFinished.
        connect(animation_, &QVariantAnimation::finished, this, &PictureBox::finishTransition);
    }
    animation_->setDuration(transitionDuration_);
    animation_->start();
}

void PictureBox::finishTransition()
{
    // With no transition running there is no signal, so a repeated call does nothing.
    if (transitionNumber_ == 0)
        return;
    transitionNumber_ = 0;
    transitionFrom_ = QImage();
    if (animation_ && animation_->state() == QAbstractAnimation::Running) {
        // Signals are blocked, so stopping sends no valueChanged or finished back into the box.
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
    // Points and the box go from units to box pixels, then onto picture pixels through the current
    // mapping.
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
        // A press only records its position; the drag itself starts once the mouse has moved far
        // enough.
        dragStart_ = position.toPoint();
    }
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (bandOrigin_ && rubberBand_) {
        // Normalized, so a band dragged up or to the left still has a positive size.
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
    // Any release cancels a drag that has not started.
    dragStart_.reset();
    if (event->button() == Qt::LeftButton && bandOrigin_ && rubberBand_) {
        const QRectF band = QRectF(QPointF(*bandOrigin_), event->position()).normalized();
        bandOrigin_.reset();
        rubberBand_->hide();
        // Reported in scale units, before the mouseUp of the same release.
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
