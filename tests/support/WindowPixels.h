#pragma once

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <QWindow>

namespace ortivue::test {

// The pixels of `widget`'s window as they are now, what the screen is given: the window's
// own image. Null while the widget is not on screen.
inline QImage windowPixels(QWidget& widget)
{
    const QWindow* handle = widget.window()->windowHandle();
    QBackingStore* store = widget.backingStore();
    if (!widget.isVisible() || !handle || !handle->isExposed() || !store || !store->paintDevice() ||
        store->paintDevice()->devType() != QInternal::Image)
        return {};
    // A copy: the window's image stays shared with no one while it is painted.
    return static_cast<const QImage*>(store->paintDevice())->copy();
}

// Where `widget` is in its window's pixels.
inline QRect placeInWindow(const QWidget& widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    return QRect(widget.mapTo(widget.window(), QPoint()) * ratio, widget.size() * ratio);
}

// `widget`'s part of its window's pixels after it repaints; null while it is not on screen.
inline QImage shownInWindow(QWidget& widget)
{
    if (!widget.isVisible())
        return {};
    widget.repaint();
    const QImage window = windowPixels(widget);
    return window.isNull() ? window : window.copy(placeInWindow(widget));
}

} // namespace ortivue::test
