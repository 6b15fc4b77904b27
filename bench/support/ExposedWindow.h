#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace ortivue::bench {

// Shows a window and waits until it is exposed: before that, repaint() only marks the
// widget and nothing is painted, so a timing would miss the painting it means to include.
inline bool showExposed(QWidget& window, int timeoutMs = 5000)
{
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return window.windowHandle() && window.windowHandle()->isExposed();
}

} // namespace ortivue::bench
