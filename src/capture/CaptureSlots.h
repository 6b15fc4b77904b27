#pragma once

#include "sharedslots/CaptureSlotNumbers.h"
#include "sharedslots/SelectionQueue.h"
#include "sharedslots/SlotHolders.h"
#include "capture/UndoStack.h"

#include <QList>
#include <QString>
#include <functional>

namespace ortivue {

class Workstation;

// What the capture window's 21 slots hold besides their pictures, and every rule that
// fills, selects, deletes and clears them: the records live in the workstation's
// CaptureState, the pictures in the window's holders.
class CaptureSlots {
public:
    static constexpr int kLargeView = CaptureSlotNumbers::kLargeView;
    static constexpr int kFirstCapture = CaptureSlotNumbers::kFirstCapture;
    static constexpr int kLastCapture = CaptureSlotNumbers::kLastCapture;
    static constexpr int kLastSlot = CaptureSlotNumbers::kLastSlot;
    static constexpr int kViewerPlaces = 8;

    // A new frame from the live video; an empty picture when live video is not running.
    using FrameSource = std::function<Picture()>;
    // Loads a picture file: 0, or an error number.
    using PictureLoader = std::function<int(const QString& path, Picture& out)>;

    CaptureSlots(Workstation& workstation, SlotHolders& holders, UndoStack& undo);

    // Told after the patient fields changed, so the window can rewrite its caption.
    std::function<void()> patientChanged;
    // Told to remove the highlight of a bookmark picture whose selection was pushed out.
    std::function<void(int picture)> bookmarkDeselected;
    // Told to remove the highlight of a comparison board slot whose selection was pushed out.
    std::function<void(int boardSlot)> boardDeselected;

    bool holdsPicture(int slot) const;
    // The first capture slot 1 to 8 without a picture; 0 when all eight hold one.
    int firstFreeCaptureSlot() const;

    struct CaptureOutcome {
        bool freeSlotFound = false;
        QList<int> filled;
    };
    // Takes a frame into the first free capture slot, or with `continuous` a burst from the
    // first free slot to slot 8 (replacing what those slots hold). Nothing at all without
    // `liveOn`. A free slot empties the undo stack even when no frame could be taken.
    CaptureOutcome Capture_Play(bool liveOn, bool continuous, const FrameSource& frames);

    // Puts a scanned picture into the first free capture slot; the slot, or 0 when all
    // eight were full. `takenNow` false: a picture made before (a file), not by the scanner now.
    int storeScan(const Picture& picture, bool takenNow = true);

    void toggleSelection(int slot);

    // Empties all 21 slots and the patient; the selection queue stays.
    void Form_Clear(const QString& today);
    // Empties slots 0 to 8 and the patient, deselects 9 to 20 and empties the queue.
    void Form_Clear2(const QString& today);
    // Empties a slot's holder, highlight and record (its picture number stays).
    void clearSlot(int slot);

    enum class DeleteOutcome { Cancelled, ScreenCleared, Deleted };
    // The delete button: asks what to delete and, for register pictures, whether the
    // register rows go too.
    DeleteOutcome deleteSelected(const QString& today);

    // Imports the ORBScan pictures "l.bmp" and "r.bmp" of `folder` into slots 1 and 2 and
    // removes the files that loaded, after emptying slots 0 to 8. A folder without either
    // file does nothing; unfiled pictures are emptied only when the user agrees.
    void importOrbScan(const QString& folder, const QString& today, const PictureLoader& loader);

    enum class Press { Nothing, ShownInLargeView, AskTitleLibrary, HandToViewer };
    // A mouse press on a slot: a left press on a filled slot shows it in the large view and
    // toggles its selection; on an empty slot it asks for a comparison picture; the right
    // button hands the selection to the enlarged viewer.
    Press slotPressed(int slot, Qt::MouseButton button);

    // The pictures the enlarged viewer gets: selected slots 0 to 20 in order, then the
    // given bookmark pictures, at most eight in all. PicShow_Count follows the count.
    QList<Picture> viewerPictures(const QList<Picture>& selectedBookmarks = {});

    // A holder dropped on a slot: only in edit mode, and only a picture other than the
    // one the slot holds. True when the slot took it.
    bool dropOnSlot(int slot, const Picture& dragged, int workMode);

    // Unloading the window: every selected slot is deselected and emptied.
    void emptySelectedSlots();

private:
    SelectionQueue queue();
    // Puts a new picture into a slot; the slot forgets the register picture it held.
    // `takenNow`: the camera, scanner or ORBScan made it today.
    void takeNewPicture(int slot, const Picture& picture, bool takenNow);
    void deselect(int slot);
    void clearPatient(const QString& today);

    Workstation& workstation_;
    SlotHolders& holders_;
    UndoStack& undo_;
};

} // namespace ortivue
