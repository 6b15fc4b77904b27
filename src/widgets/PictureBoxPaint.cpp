// Building a box's view and painting it. A slider step on a picture shown whole through its
// recipe is one table pass from the kept geometry; when the box paints into its window's
// own pixels, that pass writes them directly and the kept view is brought up to date only
// once something needs it (a second paint of the same view, a transition, a drag, automatic
// repaint switched off).
#include "widgets/PictureBox.h"

#include "platform/picture/ShownView.h"
#include "widgets/Transitions.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ortivue {

namespace {
constexpr int kHighlightWidth = 3;
const QColor kHighlightColour(255, 200, 0);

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

// `rect` of the 32-bit `image` set to the opaque `pixel`.
void fillPixels(QImage& image, const QRect& rect, QRgb pixel)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y)) + rect.left();
        std::fill_n(row, rect.width(), pixel);
    }
}

// The picture's place in device pixels of the box.
QRect deviceRect(const QRectF& destination, qreal ratio)
{
    return QRect(QPoint(qRound(destination.left() * ratio), qRound(destination.top() * ratio)),
                 QSize(qMax(1, qRound(destination.width() * ratio)), qMax(1, qRound(destination.height() * ratio))));
}

// The window's own pixels when `painter` paints this widget straight into them, with an
// integer offset and the widget's device pixel ratio as its only scale; else null.
QImage* windowPixels(const QWidget& widget, const QPainter& painter, QPoint& origin)
{
    QPaintEngine* engine = painter.paintEngine();
    QBackingStore* store = widget.backingStore();
    if (!engine || !store || engine->type() != QPaintEngine::Raster || engine->paintDevice() != store->paintDevice() ||
        store->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    auto* pixels = static_cast<QImage*>(store->paintDevice());
    const QImage::Format format = pixels->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) || !pixels->isDetached())
        return nullptr;
    const QTransform& toDevice = painter.deviceTransform();
    const qreal ratio = widget.devicePixelRatioF();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != ratio || toDevice.m22() != ratio ||
        toDevice.dx() != std::round(toDevice.dx()) || toDevice.dy() != std::round(toDevice.dy()))
        return nullptr;
    origin = QPoint(int(toDevice.dx()), int(toDevice.dy()));
    return pixels;
}
} // namespace

QSize PictureBox::wholeViewDeviceSize(QSize pictureSize, QSize boxSize, FitMode mode, qreal ratio)
{
    // As buildView() sizes the view of a whole picture.
    const ViewMapping mapping = wholePictureView(pictureSize, boxSize, mode);
    if (!mapping.isValid())
        return {};
    const QRect part = mapping.source.toAlignedRect().intersected(QRect(QPoint(), pictureSize));
    const QRectF target = mapping.pictureToBox(QRectF(part));
    return {qMax(1, qRound(target.width() * ratio)), qMax(1, qRound(target.height() * ratio))};
}

void PictureBox::writeStraight(const StraightView& view, QImage& target, QPoint origin, const QRegion& area)
{
    const QRect box(origin, view.deviceSize);
    const QRect picture = view.inner.translated(origin).intersected(box);
    const QPoint toGeometry = -view.inner.topLeft() - origin;
    for (const QRect& rect : area.intersected(box)) {
        for (const QRect& margin : QRegion(rect).subtracted(picture))
            fillPixels(target, margin, view.background);
        const QRect part = rect.intersected(picture);
        if (!part.isEmpty())
            mapToneInto(borrowedPart(view.geometry, part.translated(toGeometry)), view.table, target, part.topLeft());
    }
}

bool PictureBox::paintStraight(QPainter& painter)
{
    if (!autoRepaint_ || transitionNumber_ != 0 || !picture_.holdsPicture() || !showsRecipe() || destinationClip_ ||
        background_.alpha() != 255)
        return false;
    const ViewKey key = currentKey();
    // A view kept already is copied; a view painted straight once is kept now, so that the
    // paints that repeat it (marks drawn over it, the selection) only copy it.
    if ((!view_.isNull() && !viewStale_ && key == viewKey_) || (straight_ && straight_->key == key))
        return false;
    const QSize size = deviceSize();
    const qreal ratio = devicePixelRatioF();
    QPoint origin;
    QImage* pixels = windowPixels(*this, painter, origin);
    if (!pixels || QSizeF(size) != QSizeF(this->size()) * ratio)
        return false;
    StraightView view;
    view.key = key;
    view.deviceSize = size;
    view.ratio = ratio;
    view.inner = deviceRect(viewMapping().destination, ratio);
    view.background = background_.rgba();
    QSize sharpen;
    if (!shownViews_.tablePass(picture_, view.inner.size(), sharpen, view.geometry, view.table) ||
        view.geometry.size() != view.inner.size())
        return false;
    // Only what this paint may touch: the rest of the window is others' or left as it is,
    // and a box partly outside what its holder shows is seen in part.
    QRegion area = painter.paintEngine()->systemClip();
    if (area.isEmpty())
        area = QRect(origin, size);
    writeStraight(view, *pixels, origin, area.intersected(pixels->rect()));
    straight_ = std::move(view);
    ++viewBuilds_;
    if (sharpen.isValid())
        sharpenInBackground(sharpen);
    return true;
}

const QImage& PictureBox::shownView()
{
    if (straight_) {
        if (view_.size() != straight_->deviceSize || !view_.isDetached())
            view_ = QImage(straight_->deviceSize, QImage::Format_RGB32);
        view_.setDevicePixelRatio(straight_->ratio);
        writeStraight(*straight_, view_, QPoint(), QRegion(view_.rect()));
        viewKey_ = straight_->key;
        straight_.reset();
    }
    return view_;
}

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
        const QRect device = deviceRect(mapping.destination, ratio);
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
            const QSize needed = pixelsNeededFor(picture_, part, targetDevice);
            bool sharp = true;
            const QImage pixels = heldPixelsCovering(picture_, pixelPart, needed, sharp);
            if (!sharp)
                sharpen = needed;
            // The whole picture was scaled to this size ahead, on a loading thread, from the
            // very pixels held now: the same view, already made.
            QImage scaled = !pixelPart.isEmpty() && pixelPart == pixels.rect()
                                 ? picture_.fittedView(targetDevice, pixels.cacheKey())
                                 : QImage();
            if (scaled.isNull() && !pixelPart.isEmpty())
                scaled = scaledView(pixels, pixelPart, targetDevice, scratch_);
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
    QPainter painter(this);
    if (!paintStraight(painter)) {
        // With automatic repaint off the box keeps showing what it showed, unless it has no
        // view of its present size at all.
        if (autoRepaint_ || view_.isNull() || viewKey_.deviceSize != deviceSize())
            ensureView();
        // What was painted straight is superseded: the kept view is what the window shows.
        straight_.reset();
        if (transitionNumber_ != 0)
            paintTransition(painter, rect(), transitionFrom_, view_, transitionNumber_, transitionProgress_);
        else
            painter.drawImage(QRectF(rect()), view_, QRectF(view_.rect()));
    }
    if (!picture_.overlay().isEmpty() && transitionNumber_ == 0) {
        painter.save();
        painter.setClipRect(rect());
        // Smoothed lines are blended on Qt's own painting threads, and the window would wait
        // for them behind the threads reading pictures; on screen the marks are drawn plain.
        paintOverlay(painter, picture_.overlay(), originalToBox(), 1.0, false);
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

} // namespace ortivue
