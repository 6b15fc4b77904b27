#pragma once

#include <QString>

namespace ortivue {

// What one slideshow tick shows: the background box repaints with the picture that was
// in the centre before, the centre box with the next picture, each with its transition.
struct SlideshowStep {
    int backgroundEntry = 0;
    int backgroundEffect = 0;
    int centreEntry = 0;
    int centreEffect = 0;
    QString caption;
};

// The slideshow's order of pictures and transition numbers. The centre cycles through
// the effects 1 to 5 and 14 to 113, then 2 to 5 and 14 to 113 again; the pictures go
// round the hand-over list.
class PicShowSequence {
public:
    static constexpr int kIntervalMs = 5000;
    static constexpr int kLastEffect = 113;

    explicit PicShowSequence(int count) : count_(count) {}

    SlideshowStep tick();
    // A tick that could not show its pictures: the next tick starts again at entry 0.
    void restart() { pictureIndex_ = -1; }

    int count() const { return count_; }
    int effectNumber() const { return effectNumber_; }
    int pictureIndex() const { return pictureIndex_; }

private:
    int count_;
    int effectNumber_ = 0;
    int pictureIndex_ = 0;
};

} // namespace ortivue
