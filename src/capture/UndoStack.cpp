/*
 * Keeps full picture copies for undo; undo takes the newest one and deletes from it to the end.
 */
#include "capture/UndoStack.h"

namespace ortivue {

void UndoStack::push(const Picture& picture)
{
    ++tempPage_;
    // The copy is inserted at the old count, so the newest one sits last.
    Temp_Lead.insertCopy(tempPage_ - 1, picture);
}

std::optional<Picture> UndoStack::undo()
{
    if (tempPage_ <= 0)
        return std::nullopt;
    Picture previous = Temp_Lead.at(tempPage_ - 1);
    Temp_Lead.deleteRun(tempPage_ - 1, Temp_Lead.count());
    --tempPage_;
    return previous;
}

void UndoStack::clear()
{
    Temp_Lead.deleteRun(0, Temp_Lead.count());
    tempPage_ = 0;
}

} // namespace ortivue
