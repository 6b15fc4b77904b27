/*
 * Fills capture-window slots in order from lists of picture files. `loadFilesIntoSlots` reads the
 * files in batches no larger than the number of slots still free, attaches the register's check,
 * recipes and measurements, and places each picture that decoded into the next slot. The other
 * three functions choose the first slot and what is emptied first: the reference slots for a title
 * load, or the capture slots after the unfiled-picture question for a saving load.
 */
#include "sharedslots/OrderedSlotLoad.h"

#include "history/OpenedPictureCheck.h"
#include "history/ShownRecipes.h"
#include "measure/MeasuredPictures.h"
#include "sharedslots/CaptureSlotAccess.h"
#include "sharedslots/CaptureSlotNumbers.h"
#include "sharedslots/UnfiledPictures.h"
#include "platform/picture/PictureBatchLoad.h"
#include "records/PictureFileName.h"
#include "workstation/Workstation.h"

namespace ortivue {

namespace {

constexpr int kFirstCapture = CaptureSlotNumbers::kFirstCapture;
constexpr int kLastCapture = CaptureSlotNumbers::kLastCapture;
// Reference slots follow directly after the last capture slot, so with a last capture slot of 8
// this is 9.
constexpr int kFirstReference = kLastCapture + 1;
constexpr int kLastSlot = CaptureSlotNumbers::kLastSlot;

// Deselects first so the slot's code leaves the shared queue. `setSlotPicture` is skipped when the
// holder is already empty, and the capture state's record of the slot is cleared either way.
void emptySlot(Workstation& workstation, CaptureSlotAccess& captureSlots, int slot)
{
    captureSlots.deselectSlot(slot);
    if (captureSlots.slotPicture(slot).holdsPicture())
        captureSlots.setSlotPicture(slot, Picture());
    workstation.capture.clearSlot(slot);
}

} // namespace

QList<int> loadFilesIntoSlots(Workstation& workstation, CaptureSlotAccess& captureSlots, const QStringList& paths,
                              int firstSlot)
{
    QList<int> filled;
    const QSize viewSize = captureSlots.slotViewSize();
    const auto viewSizeFor = [viewSize](int, QSize) { return viewSize; };
    int slot = firstSlot;
    qsizetype next = 0;
    // A title can list hundreds of pictures; only as many as could still find a slot are read.
    while (slot <= kLastSlot && next < paths.size()) {
        // Example: from slot 9 with 30 paths, the first batch is 12 paths; if 10 of them load,
        // slot reaches 19 and the next batch is the next 2 paths.
        const QStringList batch = paths.mid(next, kLastSlot - slot + 1);
        next += batch.size();
        QList<LoadedPicture> loaded = PictureBatchLoad::loadAll(batch, workstation.pictureMemoryLimit(), viewSizeFor);
        OpenedPictureCheck::check(workstation, batch);
        ShownRecipes::attach(workstation, batch, loaded);
        MeasuredPictures::attach(workstation, batch, loaded);
        for (const LoadedPicture& result : loaded) {
            // A file that failed takes no slot, so the next picture that loads fills the same
            // slot.
            if (result.error != 0)
                continue;
            captureSlots.setSlotPicture(slot, result.picture);
            workstation.capture.newPictureIn(slot);
            filled.append(slot);
            ++slot;
        }
    }
    return filled;
}

QList<int> loadTitleIntoReferenceSlots(Workstation& workstation, CaptureSlotAccess& captureSlots,
                                       const QStringList& entries)
{
    for (int slot = kFirstReference; slot <= kLastSlot; ++slot)
        emptySlot(workstation, captureSlots, slot);
    QStringList paths;
    // An entry that would leave the title folder becomes an empty path, which does not load.
    for (const QString& entry : entries)
        paths.append(pictureFilePath(workstation.globals.Title_Path, entry.trimmed()));
    return loadFilesIntoSlots(workstation, captureSlots, paths, kFirstReference);
}

QList<int> loadFilesAsReference(Workstation& workstation, CaptureSlotAccess& captureSlots, const QStringList& paths)
{
    return loadFilesIntoSlots(workstation, captureSlots, paths, kFirstReference);
}

bool loadFilesForSaving(Workstation& workstation, CaptureSlotAccess& captureSlots, const QStringList& paths)
{
    if (!mayDiscardUnfiledPictures(workstation.capture, workstation.asker()))
        return false;
    // Only this window's codes leave the shared queue: the board's and the bookmark window's
    // selections stay selected and so keep counting towards the four.
    for (int slot = kFirstReference; slot <= kLastSlot; ++slot)
        captureSlots.deselectSlot(slot);
    for (int slot = kFirstCapture; slot <= kLastCapture; ++slot)
        emptySlot(workstation, captureSlots, slot);
    // The filled slots are not passed back; the caller learns only whether the user allowed the
    // load.
    loadFilesIntoSlots(workstation, captureSlots, paths, kFirstCapture);
    return true;
}

} // namespace ortivue
