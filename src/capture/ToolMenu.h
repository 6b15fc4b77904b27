#pragma once

#include "capture/DrawingSettings.h"

#include <Qt>

namespace ortivue {

// The tool menu MenuPointSel(0) to (7): pointer, freehand, straight line, rectangle,
// ellipse, text, partial zoom, magnifier. Choosing an entry sets the drawing settings and
// says what the large view and the lens must become.
class ToolMenu {
public:
    enum Entry { PointerEntry = 0, FreehandEntry, LineEntry, RectangleEntry, EllipseEntry, TextEntry,
                 PartialZoomEntry, MagnifierEntry, EntryCount };

    static QStringList captions();

    // What the window does to its holders after a choice.
    struct ViewChange {
        bool resetZoomState = false;  // drag off, lens hidden, rubber band off, whole picture
        bool largeViewDraggable = false;
        bool lensVisible = false;
        bool setUpLens = false;
        Qt::CursorShape pointer = Qt::ArrowCursor;
    };

    explicit ToolMenu(DrawingSettings& settings) : settings_(settings) {}

    // Outside edit mode the pointer entry is checked and the tool becomes the pointer,
    // whatever entry was clicked.
    ViewChange choose(int entry, int workMode);
    // Edit mode chosen again: the checked entry is chosen once more.
    ViewChange reapply(int workMode) { return choose(checked_, workMode); }

    int checkedEntry() const { return checked_; }
    bool drawingToolChecked() const { return checked_ >= FreehandEntry && checked_ <= TextEntry; }

private:
    DrawingSettings& settings_;
    int checked_ = PointerEntry;
};

} // namespace ortivue
