#pragma once

#include "platform/sheet/Sheet.h"

#include <QList>

namespace ortivue {

class CaptureSlotAccess;
struct CaptureState;

// The capture window's print selection: which slots print, and the sheet they print on.
class CapturePrintSheet {
public:
    enum class Choice { Selected, All };

    // Slots 1 to 20 in order: the selected ones, or all that hold a picture. A selected
    // slot without a picture has nothing to print and is left out.
    static QList<int> chosenSlots(const CaptureState& state, const CaptureSlotAccess& captureSlots, Choice choice);

    // The pictures at (2, 4), (3, 4), (4, 4), (5, 4), (2, 6), ... of a fresh sheet, so
    // nothing of an earlier print is left on it.
    static Sheet sheet(const QList<Picture>& pictures);
};

} // namespace ortivue
