/*
 * Advances the slideshow one step. The effect number cycles from 2 up to kLastEffect, and the
 * picture index wraps to 0. The background shows the previous entry with the effect just before
 * the centre's.
 */
#include "viewer/PicShowSequence.h"

namespace ortivue {

SlideshowStep PicShowSequence::tick()
{
    if (++effectNumber_ > kLastEffect)
        effectNumber_ = 2;
    if (++pictureIndex_ >= count_)
        pictureIndex_ = 0;
    // Effects 6 to 13 are left out of the cycle.
    if (effectNumber_ >= 6 && effectNumber_ <= 13)
        effectNumber_ = 14;

    SlideshowStep step;
    step.backgroundEffect = effectNumber_ - 1;
    step.backgroundEntry = pictureIndex_ == 0 ? 0 : pictureIndex_ - 1;
    step.centreEffect = effectNumber_;
    step.centreEntry = pictureIndex_;
    step.caption = QString::number(pictureIndex_);
    return step;
}

} // namespace ortivue
