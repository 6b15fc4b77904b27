/*
 * Holds pictures in order with one optional selected index, which inserts and deletions shift so
 * it keeps naming the same picture.
 */
#include "platform/picture/PictureList.h"

#include <algorithm>

namespace ortivue {

int PictureList::insertCopy(int position, const Picture& picture)
{
    // Position 7 in a list of 3 gives 3, an append.
    const int at = (position < 0 || position > count()) ? count() : position;
    // Picture copies are independent: the shared pixels detach on the first write.
    entries_.insert(entries_.begin() + at, picture);
    if (selected_ >= at)
        ++selected_;
    return at;
}

Picture PictureList::at(int index) const
{
    if (index < 0 || index >= count())
        return Picture();
    return entries_[size_t(index)];
}

bool PictureList::select(int index)
{
    if (index < 0 || index >= count())
        return false;
    selected_ = index;
    return true;
}

void PictureList::deleteRun(int first, int runLength)
{
    if (runLength <= 0)
        return;
    // Summed in long long so a huge run cannot overflow; first -2 with run 4 deletes entries 0 and
    // 1.
    const long long end = std::min<long long>(count(), (long long)first + runLength);
    const int begin = std::max(0, first);
    if (begin >= end)
        return;
    entries_.erase(entries_.begin() + begin, entries_.begin() + int(end));
    // A run from 1 to 3 moves a selection of 4 to 2.
    if (selected_ >= end)
        selected_ -= int(end) - begin;
    else if (selected_ >= begin)
        selected_ = -1;
}

void PictureList::clear()
{
    entries_.clear();
    selected_ = -1;
}

} // namespace ortivue
