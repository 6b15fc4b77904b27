#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace ortivue::bench {

// The calling thread's own processor time in nanoseconds.
inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The longest time the event loop of the creating thread was held while the probe lives:
// a 1 ms timer that notes the gaps between its ticks, in time passed and in the thread's own
// processor time (what a hold costs without the other programs of a loaded machine in
// between).
class StallProbe {
public:
    StallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
            const qint64 cpu = threadCpuNs();
            longestCpuNs_ = std::max(longestCpuNs_, cpu - lastCpuNs_);
            lastCpuNs_ = cpu;
        });
        clock_.start();
        lastCpuNs_ = threadCpuNs();
        timer_.start();
    }
    qint64 longestMs() const { return longest_; }
    double longestCpuMs() const { return double(longestCpuNs_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
    qint64 lastCpuNs_ = 0;
    qint64 longestCpuNs_ = 0;
};

} // namespace ortivue::bench
