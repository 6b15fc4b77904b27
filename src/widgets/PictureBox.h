#pragma once

#include "platform/picture/Picture.h"
#include "platform/picture/PictureDrawing.h"
#include "platform/picture/ShownView.h"
#include "widgets/PictureView.h"

#include <QPixmap>
#include <QTransform>
#include <QPointer>
#include <QWidget>
#include <optional>

class QMimeData;
class QPainter;
class QRubberBand;
class QVariantAnimation;

namespace ortivue {

// The holder of every picture on screen. It keeps one picture, shows it scaled into the
// box (the scaled view is cached and rebuilt only when the picture, the size or the shown
// part changes), and reports the mouse in its scale unit. It can be dragged onto another
// box, draw a rubber band, zoom into a part of the picture, show a source rectangle in a
// destination rectangle (a magnifier lens), and repaint with numbered transitions.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class ScaleUnit { Twips, Pixels };

    // The mime type of a drag that started on a box.
    static const QString& dragMimeType();

    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // The device pixels a box of `boxSize` at `ratio`, fitting by `mode`, scales a whole
    // picture of `pictureSize` (shown without a recipe) to: the size of a view made ahead
    // for it (prepareFittedView()). Pure, so safe on any thread.
    static QSize wholeViewDeviceSize(QSize pictureSize, QSize boxSize, FitMode mode, qreal ratio);

    // The picture. Setting copies it (cheap, shared until written); the box's copy is independent.
    const Picture& picture() const { return picture_; }
    void setPicture(const Picture& picture);
    void clearPicture();
    bool holdsPicture() const { return picture_.holdsPicture(); }
    // Shown in an empty box, e.g. why a file did not load.
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyText_; }

    void setFitMode(FitMode mode);
    FitMode fitMode() const { return fitMode_; }
    void setBackground(const QColor& colour);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    // Mouse positions, rubber bands and destination rectangles are in this unit.
    void setScaleUnit(ScaleUnit unit) { unit_ = unit; }
    ScaleUnit scaleUnit() const { return unit_; }
    QPointF toUnits(QPointF boxPixels) const;
    QPointF fromUnits(QPointF units) const;
    QRectF toUnits(const QRectF& boxPixels) const;
    QRectF fromUnits(const QRectF& units) const;

    // The part of the picture shown and where it lands, as painted now.
    ViewMapping viewMapping() const;
    // The picture's own continuous coordinates (before its recipe) onto box pixels, as
    // painted now; invertible while a picture is shown.
    QTransform originalToBox() const;

    // Replaces the marks shown over the picture; the picture's pixels and its scaled view
    // stay as they are, so only the box is painted again.
    void setOverlay(const PictureOverlay& overlay);

    void setPointer(Qt::CursorShape shape) { setCursor(shape); }

    void setDragEnabled(bool enabled) { dragEnabled_ = enabled; }
    bool dragEnabled() const { return dragEnabled_; }
    // The drag data a drag from this box carries.
    QMimeData* createDragData() const;

    // While on, a left drag draws a rubber band; its end is reported by rubberBandEnded.
    void setRubberBandEnabled(bool enabled);
    bool rubberBandEnabled() const { return rubberBandEnabled_; }

    // Shows the part of the picture under `unitsRect` enlarged to fill the box.
    void zoomTo(const QRectF& unitsRect);
    void showWholePicture();
    bool isZoomed() const { return zoomPart_.has_value(); }

    // Source rectangle (picture pixels) shown in the destination rectangle (scale units);
    // the clip rectangles limit what of each is painted. Unset means the whole picture in the
    // whole box.
    void setSourceRect(const QRectF& picturePixels);
    void setSourceClipRect(const QRectF& picturePixels);
    void setDestinationRect(const QRectF& units);
    void setDestinationClipRect(const QRectF& units);
    void resetViewRects();

    // With automatic repaint off, changes are not shown until repaintView().
    void setAutoRepaint(bool on);
    bool autoRepaint() const { return autoRepaint_; }
    void repaintView();

    // Repaints from the view shown now to the current picture with transition `number`
    // (0 or an unknown number: a plain repaint). transitionFinished() follows in every case.
    void repaintWithTransition(int number);
    bool isTransitionRunning() const { return transitionNumber_ != 0; }
    void setTransitionDuration(int milliseconds) { transitionDuration_ = milliseconds; }
    void finishTransition();

    // Draws a shape given in scale units into the picture itself; the pen width is in
    // picture pixels (see viewMapping() for the scale).
    void drawShape(const PictureDrawing& drawing, const DrawingShape& shapeInUnits);

    // How often the scaled view was built, kept or painted straight into the window; the
    // cache's effect is observable through it.
    int viewBuilds() const { return viewBuilds_; }

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF position);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPointF position);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF position);
    // After the mouseDown of the second press.
    void doubleClicked();
    // Another box (or this one) was dropped here.
    void pictureDropped(ortivue::PictureBox* source);
    void rubberBandEnded(QRectF rect);
    void transitionFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct ViewKey {
        qint64 picture = 0;
        QSize deviceSize;
        QRectF source, destination, sourceClip, destinationClip;
        FitMode fit = FitMode::Stretch;
        QString emptyText;
        QRgb background = 0;
        ViewRecipe recipe;
        bool operator==(const ViewKey&) const = default;
    };

    // A view painted straight into the window's pixels and not kept: the kept geometry
    // through the table, at `inner` (device pixels of the box), on the background.
    struct StraightView {
        ViewKey key;
        QImage geometry;
        ToneTable table{};
        QRect inner;
        QSize deviceSize;
        qreal ratio = 1;
        QRgb background = 0;
    };

    ViewKey currentKey() const;
    // The picture is shown whole through its recipe (zoom, lens and source rectangles show
    // the filed pixels as they are).
    bool showsRecipe() const;
    QSize deviceSize() const;
    void ensureView();
    // Draws the view into `view_`, reusing its pixels when their size still fits. `sharpen`
    // comes back valid when a smaller view stood in for the pixels of that size.
    void buildView(QSize& sharpen);
    // A slider step written straight into the window's pixels that `painter` paints, when
    // it paints them directly and the step is one table pass; false: nothing was painted.
    bool paintStraight(QPainter& painter);
    // `view` written into `target` with the box's top left at `origin`, inside `area` only.
    static void writeStraight(const StraightView& view, QImage& target, QPoint origin, const QRegion& area);
    // The kept view, made to hold what the window shows.
    const QImage& shownView();
    // Decodes the pixels of `needed` size off the window's thread, then repaints.
    void sharpenInBackground(QSize needed);
    void changed();
    void startDrag();
    PictureBox* sourceOfDrop(const QDropEvent* event) const;

    Picture picture_;
    QString emptyText_;
    FitMode fitMode_ = FitMode::Stretch;
    QColor background_ = Qt::black;
    bool selected_ = false;
    ScaleUnit unit_ = ScaleUnit::Twips;

    std::optional<QRectF> zoomPart_; // picture pixels
    std::optional<QRectF> sourceRect_, sourceClip_; // picture pixels
    std::optional<QRectF> destinationRect_, destinationClip_; // box pixels

    bool autoRepaint_ = true;
    QImage view_; // kept between builds and drawn as it is; shared with no other image
    std::optional<StraightView> straight_; // set while the window shows a view that view_ does not hold
    bool viewStale_ = false; // sharper pixels came: rebuild at the next paint over the view shown
    ViewKey viewKey_;
    mutable ShownViewBuilder shownViews_;
    mutable QImage scratch_; // 32-bit pixels of a picture held in another layout, reused between builds
    int viewBuilds_ = 0;
    bool sharpening_ = false;

    bool dragEnabled_ = false;
    std::optional<QPoint> dragStart_;

    bool rubberBandEnabled_ = false;
    QRubberBand* rubberBand_ = nullptr;
    std::optional<QPoint> bandOrigin_;

    QVariantAnimation* animation_ = nullptr;
    int transitionNumber_ = 0;
    int transitionDuration_ = 600;
    qreal transitionProgress_ = 0;
    QImage transitionFrom_;
};

} // namespace ortivue
