/*
 * Turns mouse input on the large view and its lens into drawing, text, partial zoom and lens
 * moves. A stroke goes through stroke_. The picture is taken out of the large view, drawn into and
 * put back, so the pixels have one owner while they change, and the overlay shows the unfinished
 * shape until endScreenShapes clears it. Positions arrive in box coordinates and are mapped to
 * picture coordinates through the view's mapping, while penScale converts pen widths to picture
 * pixels. In edit mode a drawing press first pushes the current picture onto undo_.
 */
#include "capture/frmCaptureOnly.h"

#include "capture/LensGeometry.h"
#include "capture/RubberShapeOverlay.h"
#include "capture/TextBoxRule.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "workstation/Workstation.h"

#include <QFontDialog>
#include <QLineEdit>

namespace ortivue {

// The check marks follow the tool menu on every change, even when the zoom state is left alone.
void frmCaptureOnly::applyToolChange(const ToolMenu::ViewChange& change)
{
    for (int i = 0; i < ToolMenu::EntryCount; ++i)
        toolActions_[i]->setChecked(i == toolMenu_.checkedEntry());
    PictureBox* large = holders_[0];
    if (!change.resetZoomState)
        return;
    // Dragging is off while the lens, rubber band and zoom are reset, then set to what the change
    // asks.
    large->setDragEnabled(false);
    lens_->hide();
    large->setRubberBandEnabled(false);
    large->showWholePicture();
    large->setDragEnabled(change.largeViewDraggable);
    // The pointer is changed only while zoom is on.
    if (settings_.Zoom_On)
        large->setPointer(change.pointer);
    if (change.setUpLens)
        setUpLens();
}

QPointF frmCaptureOnly::toPicture(QPointF boxPosition) const
{
    return holders_[0]->viewMapping().boxToPicture(boxPosition);
}

double frmCaptureOnly::penScale() const
{
    // A scale of zero or less falls back to 1, so pen widths are then used as set.
    const double scale = holders_[0]->viewMapping().picturePixelsPerBoxPixel();
    return scale > 0 ? scale : 1.0;
}

void frmCaptureOnly::largeViewDown(Qt::MouseButton button, QPointF position)
{
    PictureBox* large = holders_[0];
    endScreenShapes(); // a stroke whose release never arrived
    // A right click hands over to the viewer before any drawing or zoom state is touched.
    if (button == Qt::RightButton) {
        handOverToViewer();
        return;
    }
    // In capture mode a left click never draws. It brings live video to the front when Live_On is
    // set, and runs Capture_Mode_Action otherwise.
    if (button == Qt::LeftButton && workMode_ == CaptureMode) {
        if (workstation_.captureOptions.Live_On)
            bringVideoToFront(true);
        else
            Capture_Mode_Action();
        return;
    }
    if (!large->holdsPicture())
        return;
    // The picture from before the press is pushed only in edit mode with a drawing tool checked,
    // so MenuUndo_Click returns to the state before this stroke.
    if (workMode_ == EditMode && toolMenu_.drawingToolChecked())
        undo_.push(large->picture());
    // With zoom on, a press starts the partial-zoom rubber band for Zoom_Kind 1, or a lens drag
    // from the rounded left-press point, and nothing is drawn.
    if (settings_.Zoom_On) {
        if (settings_.Zoom_Kind == 1)
            large->setRubberBandEnabled(true);
        else if (button == Qt::LeftButton)
            lensDrag_ = QPointF(qRound(position.x()), qRound(position.y()));
        return;
    }
    // The text tool opens the text box at the press and starts no stroke.
    if (settings_.Draw_Tool == DrawingSettings::Text) {
        openTextBox(position);
        return;
    }
    if (button == Qt::LeftButton)
        stroke_.press(settings_.Draw_Tool, toPicture(position));
}

void frmCaptureOnly::largeViewMove(Qt::MouseButtons buttons, QPointF position)
{
    PictureBox* large = holders_[0];
    if (!large->holdsPicture())
        return;
    if (settings_.Zoom_On) {
        // The lens follows only with Zoom_Kind 0, the left button held, real movement and the lens
        // shown. The widget and its source rectangle shift by the same delta, so the lens keeps
        // magnifying what lies under it.
        if (settings_.Zoom_Kind == 0 && (buttons & Qt::LeftButton) && position != lensDrag_ && lens_->isVisible()) {
            const QPointF delta = position - lensDrag_;
            lens_->move(lens_->pos() + delta.toPoint());
            lensSource_.translate(delta);
            lensDrag_ = position;
            updateLensSource();
        }
        return;
    }
    const qint16 tool = settings_.Draw_Tool;
    large->setPointer(tool == DrawingSettings::Text      ? Qt::IBeamCursor
                      : tool == DrawingSettings::Pointer ? Qt::ArrowCursor
                                                         : Qt::CrossCursor);
    // Only a left-button drag of an active stroke draws; hovering just sets the pointer.
    if (tool == DrawingSettings::Text || !(buttons & Qt::LeftButton) || !stroke_.active())
        return;
    if (tool == DrawingSettings::Freehand) {
        // The segment goes into the picture at once; the screen shows it on the overlay
        // until the stroke ends, so the scaled view is rebuilt once per stroke, not per move.
        const QPointF from = stroke_.anchor();
        const QPointF to = toPicture(position);
        const PictureDrawing pen = settings_.pen(penScale());
        Picture drawn = large->picture();
        // Auto repaint stays off until endScreenShapes turns it back on at the end of the stroke,
        // so setPicture below does not rebuild the scaled view on each move.
        large->setAutoRepaint(false);
        large->clearPicture(); // leaves one owner of the pixels, so the segment needs no copy
        stroke_.move(to, drawn, pen);
        large->setPicture(drawn);
        overlay_->addSegment(DrawingShape::line(from, to), settings_.pen());
    } else {
        // For shape tools the copy passed in is never put back into the view, so the picture stays
        // untouched until release and only the rubber shape appears on the overlay.
        Picture unchanged = large->picture();
        stroke_.move(toPicture(position), unchanged, settings_.pen(penScale()));
        overlay_->showShape(stroke_.rubberShape(), settings_.pen());
    }
}

void frmCaptureOnly::endScreenShapes()
{
    // Also lifts the repaint freeze a freehand stroke set, so a release that never arrived cannot
    // leave the view frozen.
    overlay_->clearShapes();
    if (!holders_[0]->autoRepaint())
        holders_[0]->setAutoRepaint(true);
}

void frmCaptureOnly::largeViewUp(Qt::MouseButton button, QPointF position)
{
    Q_UNUSED(button);
    endScreenShapes();
    PictureBox* large = holders_[0];
    if (!stroke_.active())
        return;
    // The stroke is drawn into the picture only in edit mode, with a picture shown, zoom off and a
    // tool other than text. In any other case release gets false and the view keeps its picture.
    const bool finishes = workMode_ == EditMode && large->holdsPicture() && !settings_.Zoom_On &&
                          settings_.Draw_Tool != DrawingSettings::Text;
    // Mapped while the view still holds the picture: an empty view maps nothing.
    const QPointF end = toPicture(position);
    const PictureDrawing pen = settings_.pen(penScale());
    Picture drawn = large->picture();
    // Clearing first leaves drawn as the only owner of the pixels while release draws into it.
    if (finishes)
        large->clearPicture();
    stroke_.release(end, finishes, drawn, pen);
    if (finishes)
        large->setPicture(drawn);
}

void frmCaptureOnly::partialZoomEnded(QRectF rect)
{
    PictureBox* large = holders_[0];
    large->setPointer(Qt::ArrowCursor);
    large->setRubberBandEnabled(false);
    // Each edge is rounded to whole pixels; a drag that rounds to zero width or height leaves the
    // zoom as it was.
    const QRectF rounded(qRound(rect.left()), qRound(rect.top()), qRound(rect.width()), qRound(rect.height()));
    if (rounded.width() > 0 && rounded.height() > 0)
        large->zoomTo(rounded);
}

void frmCaptureOnly::openTextBox(QPointF boxPosition)
{
    // The text box belongs to the window, so the press point is offset by the large view's
    // top-left.
    const QPoint at = holders_[0]->geometry().topLeft() + boxPosition.toPoint();
    QFont font(settings_.Font_Name);
    font.setPointSizeF(settings_.Font_Size);
    font.setBold(settings_.Font_Bold);
    font.setItalic(settings_.Font_Italic);
    font.setStrikeOut(settings_.Font_Strike);
    font.setUnderline(settings_.Font_Under);
    textBox_->setFont(font);
    // TextBoxRule gives the size in twips, which is converted to pixels; the width also allows for
    // any text already in the box.
    textBox_->setGeometry(at.x(), at.y(), twipsToPixels(TextBoxRule::width(settings_.Font_Size, textBox_->text())),
                          twipsToPixels(TextBoxRule::height(settings_.Font_Size)));
    textBox_->show();
    textBox_->raise();
    textBox_->setFocus();
    textBox_->selectAll();
}

void frmCaptureOnly::textChanged()
{
    // The box is resized only when TextBoxRule returns a twips width other than the current one,
    // and its height is kept.
    const int current = pixelsToTwips(textBox_->width());
    const int grown = TextBoxRule::grownWidth(current, settings_.Font_Size, textBox_->text());
    if (grown != current)
        textBox_->resize(twipsToPixels(grown), textBox_->height());
}

void frmCaptureOnly::drawTextBox()
{
    PictureBox* large = holders_[0];
    textBox_->hide();
    if (!large->holdsPicture())
        return;
    // The box's rectangle is moved into the large view's coordinates and then mapped into the
    // picture, so the text lands where it was typed.
    const QRectF onBox(textBox_->geometry().translated(-large->geometry().topLeft()));
    const ViewMapping mapping = large->viewMapping();
    Picture drawn = large->picture();
    // Cleared so that drawn holds the pixels alone while the trimmed text is drawn in with the
    // picture-scaled pen.
    large->clearPicture();
    settings_.pen(penScale())
        .drawInto(drawn, DrawingShape::text(mapping.boxToPicture(onBox), textBox_->text().trimmed()));
    large->setPicture(drawn);
    large->setFocus();
}

void frmCaptureOnly::setUpLens()
{
    // With zoom off the lens is left as it is.
    if (!settings_.Zoom_On)
        return;
    PictureBox* large = holders_[0];
    lens_->move(0, 0);
    lens_->setPicture(large->picture());
    // The zoom percent is fixed into viewFactor_ at setup, so a later menu change takes effect at
    // the next setup.
    viewFactor_ = settings_.Zoom_Percent;
    lens_->show();
    lens_->raise();
    // The source rectangle is worked out in the large view's screen terms; updateLensSource maps
    // it into the picture.
    lensSource_ =
        LensGeometry::sourceRect(QRectF(lens_->geometry()), QPointF(large->geometry().topLeft()), viewFactor_);
    updateLensSource();
}

void frmCaptureOnly::updateLensSource()
{
    // The lens's rectangle is measured on the large view's screen; the picture under it is
    // found through the view's own scaling.
    const QRectF source = holders_[0]->viewMapping().boxToPicture(lensSource_);
    // The lens always draws into its whole area, clipped to the same area.
    lens_->setDestinationRect(QRectF(0, 0, lens_->width(), lens_->height()));
    lens_->setDestinationClipRect(QRectF(0, 0, lens_->width(), lens_->height()));
    lens_->setSourceRect(source);
    lens_->setSourceClipRect(source);
    lens_->repaintView();
}

void frmCaptureOnly::lensDown(Qt::MouseButton button, QPointF position)
{
    // The press point is the reference from which lensMove measures a resize.
    if (button == Qt::LeftButton)
        lensSize_ = position;
}

void frmCaptureOnly::lensMove(Qt::MouseButtons buttons, QPointF position)
{
    if (!(buttons & Qt::LeftButton) || position == lensSize_)
        return;
    const QPointF movement = position - lensSize_;
    // LensGeometry returns no value for a resize it refuses, and then nothing changes.
    const auto next = LensGeometry::resized({QSizeF(lens_->size()), lensSource_.size()}, movement, viewFactor_);
    if (!next)
        return;
    lens_->resize(next->lens.toSize());
    lensSource_.setSize(next->source);
    updateLensSource();
    lens_->show();
    // The reference moves on, so each move resizes only by the movement since the last one.
    lensSize_ = position;
}

} // namespace ortivue
