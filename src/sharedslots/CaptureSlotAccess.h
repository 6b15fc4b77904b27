#pragma once

#include "platform/picture/Picture.h"

#include <QMap>
#include <QSize>
#include <QString>

namespace ortivue {

// What dialogs that fill or file the capture window's slots need of it: the pictures
// of the holders `Capture_Lead(0..20)` and the window's clearing. The capture window
// implements it; tests use a plain in-memory one.
class CaptureSlotAccess {
public:
    virtual ~CaptureSlotAccess() = default;

    // The picture a holder shows; empty when it holds none.
    virtual Picture slotPicture(int slot) const = 0;
    virtual void setSlotPicture(int slot, const Picture& picture) = 0;
    // Loads picture files (slot to path) into their slots, each as soon as it is decoded.
    // A file that does not load leaves its slot empty. Form_Clear2 and the next call drop
    // what has not arrived yet.
    virtual void loadSlotPictures(const QMap<int, QString>& files) = 0;
    // The size, in device pixels, at which a thumbnail slot shows its picture.
    virtual QSize slotViewSize() const = 0;
    // Takes a slot out of the selection: flag, highlight and its place in the shared queue.
    virtual void deselectSlot(int slot) = 0;
    // Shows a text (the filed picture name) on the holder, over its picture but never in
    // it, until the holder gets another picture.
    virtual void labelSlot(int slot, const QString& text) = 0;
    // Empties every slot and the patient fields (the capture window's Form_Clear2).
    virtual void Form_Clear2() = 0;
};

} // namespace ortivue
