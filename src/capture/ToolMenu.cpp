/*
 * Turns a tool-menu click into drawing settings and into the ViewChange the window applies to the
 * large view and the lens.
 */
#include "capture/ToolMenu.h"

namespace ortivue {

QStringList ToolMenu::captions()
{
    return {QStringLiteral("일반    포인트"), QStringLiteral("선       그리기"), QStringLiteral("직선    그리기"),
            QStringLiteral("사각형 그리기"),  QStringLiteral("타원    그리기"),  QStringLiteral("문 자     쓰 기"),
            QStringLiteral("부 분     확 대"), QStringLiteral("돋     보     기")};
}

ToolMenu::ViewChange ToolMenu::choose(int entry, int workMode)
{
    ViewChange change;
    // Outside work mode 2, or for an out-of-range entry, no reset is asked and every other field
    // of the change keeps its default.
    if (workMode != 2 || entry < 0 || entry >= EntryCount) {
        checked_ = PointerEntry;
        settings_.Draw_Tool = DrawingSettings::Pointer;
        return change;
    }
    checked_ = entry;
    change.resetZoomState = true;
    // Zoom is switched off first, so only the two zoom entries leave it on.
    settings_.Zoom_On = false;
    switch (entry) {
    case PointerEntry:
        settings_.Draw_Tool = DrawingSettings::Pointer;
        change.largeViewDraggable = true;
        break;
    case PartialZoomEntry:
        settings_.Zoom_On = true;
        settings_.Zoom_Kind = 1;
        change.pointer = Qt::CrossCursor;
        break;
    case MagnifierEntry:
        settings_.Zoom_On = true;
        settings_.Zoom_Kind = 0;
        change.lensVisible = true;
        change.setUpLens = true;
        change.pointer = Qt::ArrowCursor;
        break;
    default: // freehand to text
        // The drawing tools follow the entries one place lower: freehand (1) gives tool 0 and text
        // (5) gives tool 4.
        settings_.Draw_Tool = qint16(entry - 1);
        break;
    }
    return change;
}

} // namespace ortivue
