#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ortivue::bench {

// Runs the event loop, as the program's own loop would, until each watched widget has
// painted once while `ready` holds for it; notes when each was painted. The
// loop sleeps between events, so the waiting takes no core from the work it waits for.
class PaintWatch : public QObject {
public:
    using Ready = std::function<bool(int index)>;

    PaintWatch(QList<QWidget*> widgets, Ready ready)
        : widgets_(std::move(widgets))
        , ready_(std::move(ready))
        , paintedMs_(widgets_.size(), -1)
        , left_(int(widgets_.size()))
    {
        for (QWidget* widget : std::as_const(widgets_))
            widget->installEventFilter(this);
        clock_.start();
    }
    ~PaintWatch() override
    {
        for (QWidget* widget : std::as_const(widgets_))
            widget->removeEventFilter(this);
    }

    // Returns false when `limitMs` passed first.
    bool waitForAll(int limitMs = 20000)
    {
        QTimer limit; // wakes the loop now and then, so a lost paint cannot hang the run
        limit.start(100);
        while (left_ > 0 && clock_.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return left_ == 0;
    }
    // Milliseconds from the watch's start until the widget at `index` had painted; -1 not yet.
    double paintedMs(int index) const { return paintedMs_.value(index, -1); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const int index = int(widgets_.indexOf(static_cast<QWidget*>(watched)));
        if (index < 0 || paintedMs_[index] >= 0 || !ready_(index) || sending_)
            return false;
        sending_ = true;
        // Painted here, so the time includes the painting itself.
        QCoreApplication::sendEvent(watched, event);
        sending_ = false;
        paintedMs_[index] = clock_.nsecsElapsed() / 1e6;
        --left_;
        return true;
    }

private:
    QList<QWidget*> widgets_;
    Ready ready_;
    QList<double> paintedMs_;
    int left_;
    QElapsedTimer clock_;
    bool sending_ = false;
};

} // namespace ortivue::bench
