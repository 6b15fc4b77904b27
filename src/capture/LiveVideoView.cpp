/*
 * Paints the video control's latest frame, letterboxed on black, whenever the control signals a
 * new frame and the widget is visible.
 */
#include "capture/LiveVideoView.h"

#include "platform/video/VideoControl.h"
#include "widgets/PictureView.h"

#include <QPainter>

namespace ortivue {

LiveVideoView::LiveVideoView(VideoControl& control, QWidget* parent)
    : QWidget(parent)
    , control_(control)
{
    // Every paint fills the whole rect first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    connect(&control_, &VideoControl::frameReady, this, [this] {
        if (isVisible())
            update();
    });
}

void LiveVideoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage frame = control_.latestFrame();
    if (frame.isNull())
        return;
    const QRectF target = fitRect(QSizeF(frame.size()), QRectF(rect()), FitMode::KeepAspect);
    painter.drawImage(target, frame);
    // The counter moves only when a frame was actually drawn.
    ++framesShown_;
}

} // namespace ortivue
