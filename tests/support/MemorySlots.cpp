/*
 * Implements the capture-slot interface for tests, with pictures held in an array and labels in a
 * map. Selection and patient fields live in the shared CaptureState, so the code under test sees
 * these changes through the state it also holds.
 */
#include "support/MemorySlots.h"

#include "platform/picture/PictureFile.h"

#include <QImage>

namespace ortivue::test {

void MemorySlots::Form_Clear2()
{
    // Counts calls so tests can check whether the clear happened.
    ++clearCount_;
    for (int slot = 0; slot <= 8; ++slot) {
        pictures_.at(slot).clear();
        state_.clearSlot(slot);
    }
    // Slots from 9 upward keep their pictures but lose their selection.
    for (int slot = 9; slot < CaptureState::kSlots; ++slot)
        state_.Pic_Sel[slot] = kFalse;
    state_.Cur_ChtNo.clear();
    state_.Cur_Name.clear();
    labels_.clear();
}

void MemorySlots::loadSlotPictures(const QMap<int, QString>& files)
{
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        Picture loaded;
        // A file that fails to load (nonzero result) leaves that slot's picture unchanged. at()
        // throws for a key outside the slot range.
        if (loadPictureFile(file.value(), loaded) == 0)
            pictures_.at(file.key()) = loaded;
    }
}

void MemorySlots::fill(int slot, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    pictures_.at(slot) = Picture(image);
    // Setting Pic_In is what makes the slot count as a new capture.
    state_.Pic_In[slot] = kTrue;
}

} // namespace ortivue::test
