#pragma once

#include <QImage>
#include <QTime>

namespace ortivue {

// What the simulated camera's settings do to its picture, already resolved to numbers
// (an automatic property contributes its default).
struct PatternAdjustments {
    int brightness = 0;     // added to every channel
    double contrast = 1.0;  // around the middle grey
    double gain = 1.0;
    double exposure = 1.0;
    double gamma = 1.0;     // output = input ^ (1 / gamma)
    double saturation = 1.0; // 0 gives grey levels
    double red = 1.0;       // white-balance factors
    double blue = 1.0;
    bool flip = false;
};

// Draws the test camera's picture: colour bars (or a grid on the second input) that move
// with every frame, a bouncing square, and the frame number and time of day in large digits,
// then applies the adjustments. Safe to call on any thread; needs no font.
QImage renderTestPattern(QSize size, qint64 frameNumber, QTime time, int channelIndex,
                         const PatternAdjustments& adjustments);

} // namespace ortivue
