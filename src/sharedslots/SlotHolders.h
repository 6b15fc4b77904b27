#pragma once

#include "platform/picture/Picture.h"

#include <QList>
#include <QPair>

namespace ortivue {

// The 21 picture holders of the capture window as the slot rules see them: slot 0 the
// large view, 1 to 8 the capture slots, 9 to 20 the reference slots. The window's holders
// implement it; the rules never touch a widget.
class SlotHolders {
public:
    virtual ~SlotHolders();
    // The picture a holder shows; empty when it holds none.
    virtual Picture picture(int slot) const = 0;
    // An empty picture empties the holder.
    virtual void setPicture(int slot, const Picture& picture) = 0;
    // Several holders at once, in order: a window that labels its holders from the register
    // reads the labels of all of them in one go.
    virtual void setPictures(const QList<QPair<int, Picture>>& placed)
    {
        for (const auto& [slot, picture] : placed)
            setPicture(slot, picture);
    }
    // One picture of a load still under way, shown at the next paintArrived() so that the
    // user sees each as it arrives; the load ends with setPictures() for all of them. A window
    // without it shows them all then.
    virtual void showArriving(int slot, const Picture& picture)
    {
        (void)slot;
        (void)picture;
    }
    // Paints, now, the pictures shown by showArriving() since the last call: all that have
    // arrived while the window's thread was busy go in one paint.
    virtual void paintArrived() {}
    virtual void setHighlight(int slot, bool on) = 0;
};

} // namespace ortivue
