/*
 * Paints a video control's latest frame, letterboxed on black, each time the control reports a new
 * frame, or else a centred, word-wrapped message. A non-empty message takes the place of the
 * picture. The view keeps a guarded pointer to the control and one frame connection, which is
 * replaced on every setControl, and it counts and signals each frame it paints.
 */
#include "camera/LiveVideoView.h"

#include "widgets/PictureView.h"

#include <QPainter>

namespace ortivue {

LiveVideoView::LiveVideoView(QWidget* parent)
    : QWidget(parent)
{
    // Every paint fills the whole rect black first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void LiveVideoView::setControl(VideoControl* control)
{
    // The old connection is dropped first, so frames from a previous control no longer repaint
    // this view.
    disconnect(frameConnection_);
    control_ = control;
    if (control_)
        frameConnection_ = connect(control_, &VideoControl::frameReady, this, qOverload<>(&QWidget::update));
    update();
}

void LiveVideoView::setMessage(const QString& message)
{
    message_ = message;
    update();
}

void LiveVideoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The QPointer reads null once the control is destroyed, which leaves a black view instead of
    // a call on a deleted object.
    const QImage frame = control_ ? control_->latestFrame() : QImage();
    if (!frame.isNull() && message_.isEmpty()) {
        // Letterboxed like the stills: a 16:9 camera is not stretched to the 4:3 view.
        painter.drawImage(fitRect(frame.size(), QRectF(rect()), FitMode::KeepAspect), frame);
        ++framesShown_;
        Q_EMIT frameShown();
        return;
    }
    if (!message_.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, message_);
    }
}

} // namespace ortivue
