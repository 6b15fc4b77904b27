/*
 * Applies the capture window's slot rules: filling slots from live video, scans, import files and
 * drops, toggling selection through the shared selection queue, and clearing or deleting slots.
 * Slot records live in the workstation's CaptureState and pictures in the SlotHolders, and each
 * change updates both. takeNewPicture, toggleSelection and clearSlot are the common steps the
 * public methods combine.
 */
#include "capture/CaptureSlots.h"

#include "history/PictureHistory.h"
#include "sharedslots/SharedSelection.h"
#include "sharedslots/UnfiledPictures.h"

#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"
#include "platform/ask/Asker.h"
#include "workstation/Class_Capture.h"

#include <QDate>
#include <QFile>

namespace ortivue {

SlotHolders::~SlotHolders() = default;

CaptureSlots::CaptureSlots(Workstation& workstation, SlotHolders& holders, UndoStack& undo)
    : workstation_(workstation)
    , holders_(holders)
    , undo_(undo)
{
}

SelectionQueue CaptureSlots::queue()
{
    return SelectionQueue(workstation_.globals.Sel_Order);
}

bool CaptureSlots::holdsPicture(int slot) const
{
    return workstation_.capture.Pic_In[slot] != 0;
}

int CaptureSlots::firstFreeCaptureSlot() const
{
    for (int slot = kFirstCapture; slot <= kLastCapture; ++slot)
        if (!holdsPicture(slot))
            return slot;
    // 0 signals that every capture slot is full; callers test for it before using the slot.
    return 0;
}

CaptureSlots::CaptureOutcome CaptureSlots::Capture_Play(bool liveOn, bool continuous, const FrameSource& frames)
{
    CaptureOutcome outcome;
    if (!liveOn)
        return outcome;
    const int first = firstFreeCaptureSlot();
    if (first == 0)
        return outcome;
    outcome.freeSlotFound = true;
    // A burst fills from the first free slot through the last capture slot and overwrites the
    // filled ones after it; with slots 1 to 3 full and slot 5 full, it fills 4 to 8, slot 5
    // included.
    const int last = continuous ? kLastCapture : first;
    for (int slot = first; slot <= last; ++slot) {
        const Picture frame = frames ? frames() : Picture();
        if (!frame.holdsPicture())
            continue; // live video stopped: the slot stays as it was
        takeNewPicture(slot, frame, true);
        outcome.filled.append(slot);
    }
    if (undo_.TempPage() > 0)
        undo_.clear();
    return outcome;
}

int CaptureSlots::storeScan(const Picture& picture, bool takenNow)
{
    const int slot = firstFreeCaptureSlot();
    // Full capture slots or an empty picture leave everything unchanged and return 0.
    if (slot == 0 || !picture.holdsPicture())
        return 0;
    takeNewPicture(slot, picture, takenNow);
    return slot;
}

void CaptureSlots::takeNewPicture(int slot, const Picture& picture, bool takenNow)
{
    holders_.setPicture(slot, picture);
    workstation_.capture.newPictureIn(slot);
    if (takenNow)
        workstation_.capture.takenOn[slot] = QDate::currentDate();
}

void CaptureSlots::deselect(int slot)
{
    // Only the flag and highlight are cleared; the queue entry stays for the caller to remove or
    // clear.
    workstation_.capture.Pic_Sel[slot] = kFalse;
    holders_.setHighlight(slot, false);
}

void CaptureSlots::toggleSelection(int slot)
{
    CaptureState& state = workstation_.capture;
    const qint16 code = SelectionQueue::captureCode(slot);
    // Deselecting removes the slot's code from the queue; selecting adds it, and the queue may
    // push out older selections of any window through the deselectors.
    if (state.Pic_Sel[slot]) {
        deselect(slot);
        queue().remove(code);
        return;
    }
    state.Pic_Sel[slot] = kTrue;
    holders_.setHighlight(slot, true);

    SelectionHighlights highlights;
    // Board and bookmark highlights go to the window's callbacks, and capture ones go straight to
    // the holders.
    highlights.board = boardDeselected;
    highlights.capture = [this](int pushedOut) { holders_.setHighlight(pushedOut, false); };
    highlights.bookmark = bookmarkDeselected;
    const SelectionQueue::Deselectors deselectors = sharedDeselectors(workstation_, std::move(highlights));
    queue().select(code, deselectors);
}

void CaptureSlots::clearSlot(int slot)
{
    if (holders_.picture(slot).holdsPicture())
        holders_.setPicture(slot, Picture());
    workstation_.capture.clearSlot(slot);
    holders_.setHighlight(slot, false);
}

void CaptureSlots::clearPatient(const QString& today)
{
    CaptureState& state = workstation_.capture;
    state.Cur_Slot = 0;
    state.Cur_ChtNo.clear();
    state.Cur_Name.clear();
    state.Cur_Ymd = today;
    if (patientChanged)
        patientChanged();
}

void CaptureSlots::Form_Clear(const QString& today)
{
    for (int slot = kLargeView; slot <= kLastSlot; ++slot)
        clearSlot(slot);
    clearPatient(today);
}

void CaptureSlots::Form_Clear2(const QString& today)
{
    // The queue is emptied here because deselect leaves queue entries in place.
    queue().clear();
    for (int slot = kLastCapture + 1; slot <= kLastSlot; ++slot)
        deselect(slot);
    for (int slot = kLargeView; slot <= kLastCapture; ++slot)
        clearSlot(slot);
    clearPatient(today);
}

CaptureSlots::DeleteOutcome CaptureSlots::deleteSelected(const QString& today)
{
    Asker& asker = workstation_.asker();
    Question question;
    question.title = QStringLiteral("화상 지우기");
    question.icon = AskIcon::Question;
    question.buttons = AskButtons::YesNoCancel;
    question.text = QStringLiteral("확인(Yes) : 현재 켑쳐된 8장을 화면만 지우기\n\n"
                                   "아니오(No) : 선택된 화상 지우기\n\n"
                                   "취소(Cancle) : 지우기 취소");
    const AskAnswer answer = asker.ask(question);
    if (answer == AskAnswer::Yes) {
        // "Screen only" still empties the eight capture slots: pictures never filed go only
        // when the user agrees.
        if (!mayDiscardUnfiledPictures(workstation_.capture, asker))
            return DeleteOutcome::Cancelled;
        Form_Clear2(today);
        return DeleteOutcome::ScreenCleared;
    }
    // Any answer but Yes or No changes nothing.
    if (answer != AskAnswer::No)
        return DeleteOutcome::Cancelled;

    CaptureState& state = workstation_.capture;
    bool captureSelected = false;
    bool registerPictureSelected = false;
    // This first pass only looks: whether any capture slot is selected and whether one holds a
    // register picture decides the register question below.
    for (int slot = kFirstCapture; slot <= kLastCapture; ++slot) {
        if (!state.Pic_Sel[slot])
            continue;
        captureSelected = true;
        if (!state.Pic_Nm[slot].trimmed().isEmpty())
            registerPictureSelected = true;
    }
    // Selected slots after the capture range are emptied without asking, and toggleSelection first
    // takes them out of the queue.
    for (int slot = kLastCapture + 1; slot <= kLastSlot; ++slot) {
        if (!state.Pic_Sel[slot])
            continue;
        toggleSelection(slot);
        clearSlot(slot);
    }
    // With no capture slot selected, the register is never touched.
    if (!captureSelected)
        return DeleteOutcome::Deleted;

    bool rowsGo = false;
    // The register question is asked only for a named patient and a selected register picture, and
    // its default is No.
    if (registerPictureSelected && !state.Cur_ChtNo.trimmed().isEmpty())
        rowsGo = asker.askYesNo(QStringLiteral("Database도 삭제를 할까요?"), QStringLiteral("Delete"),
                                AskIcon::Question, AskAnswer::No);

    PictureHistory history = PictureHistory::of(workstation_);
    for (int slot = kFirstCapture; slot <= kLastCapture; ++slot) {
        if (!state.Pic_Sel[slot])
            continue;
        toggleSelection(slot);
        // Only a register picture deletes a row, and only its own: a slot that never held
        // one keeps a stale number from an earlier picture. Its file goes to the recycle area.
        const bool registerPicture = !state.Pic_Nm[slot].trimmed().isEmpty();
        if (rowsGo && registerPicture) {
            QString problem;
            // Deletion repeats while it reports a negative result and the user agrees to retry; a
            // refusal moves on, and the slot is emptied anyway.
            while (history.deletePicture(state.registerKey(slot), problem) < 0
                   && asker.askYesNo(problem + QStringLiteral("\n 화상을 삭제하지 못하였습니다. 다시 삭제할까요?"),
                                     QStringLiteral("Delete"), AskIcon::Warning)) {
            }
        }
        clearSlot(slot);
        // Pic_No is reset here because clearSlot keeps the picture number.
        state.Pic_No[slot] = -1;
    }

    queue().clear();
    // Every flag from the first capture slot to the last slot is reset, including slots handled
    // above.
    for (int slot = kFirstCapture; slot <= kLastSlot; ++slot)
        deselect(slot);
    return DeleteOutcome::Deleted;
}

void CaptureSlots::importOrbScan(const QString& folder, const QString& today, const PictureLoader& loader)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty())
        return;
    const struct {
        const char* name;
        int slot;
    } files[] = {{"l.bmp", 1}, {"r.bmp", 2}};
    auto pathOf = [&trimmed](const char* name) { return trimmed + QLatin1Char('/') + QLatin1String(name); };
    // An import that finds nothing leaves the slots alone; unfiled pictures go only when the
    // user agrees.
    if (!QFile::exists(pathOf(files[0].name)) && !QFile::exists(pathOf(files[1].name)))
        return;
    if (!mayDiscardUnfiledPictures(workstation_.capture, workstation_.asker()))
        return;
    // Slots are cleared before loading, so a file that then fails to load leaves its slot empty.
    Form_Clear2(today);
    for (const auto& file : files) {
        const QString path = pathOf(file.name);
        if (!QFile::exists(path))
            continue;
        Picture picture;
        // A file that does not load may still be being written: it stays for the next import.
        if (!loader || loader(path, picture) != 0 || !picture.holdsPicture())
            continue;
        takeNewPicture(file.slot, picture, true);
        QFile::remove(path);
    }
}

CaptureSlots::Press CaptureSlots::slotPressed(int slot, Qt::MouseButton button)
{
    // Out-of-range slots do nothing; a right press hands off for any slot, the large view
    // included, and other buttons do nothing.
    if (slot < kLargeView || slot > kLastSlot)
        return Press::Nothing;
    if (button == Qt::RightButton)
        return Press::HandToViewer;
    if (button != Qt::LeftButton || slot == kLargeView)
        return Press::Nothing;
    if (!holdsPicture(slot)) {
        workstation_.program.Call_Mode = 9;
        return Press::AskTitleLibrary;
    }
    // The large view takes the slot's picture, the undo stack is emptied and the selection flips,
    // so a second press deselects the slot but keeps its picture in the large view.
    holders_.setPicture(kLargeView, holders_.picture(slot));
    undo_.clear();
    toggleSelection(slot);
    return Press::ShownInLargeView;
}

QList<Picture> CaptureSlots::viewerPictures(const QList<Picture>& selectedBookmarks)
{
    QList<Picture> pictures;
    // Selected slots come first in slot order, and the cap is checked in both loops; six selected
    // slots leave room for two bookmark pictures.
    for (int slot = kLargeView; slot <= kLastSlot && pictures.size() < kViewerPlaces; ++slot) {
        if (!workstation_.capture.Pic_Sel[slot])
            continue;
        const Picture picture = holders_.picture(slot);
        if (picture.holdsPicture())
            pictures.append(picture);
    }
    for (const Picture& picture : selectedBookmarks) {
        if (pictures.size() >= kViewerPlaces)
            break;
        if (picture.holdsPicture())
            pictures.append(picture);
    }
    workstation_.globals.PicShow_Count = qint16(pictures.size());
    return pictures;
}

bool CaptureSlots::dropOnSlot(int slot, const Picture& dragged, int workMode)
{
    if (workMode != 2 || slot < kLargeView || slot > kLastSlot || !dragged.holdsPicture())
        return false;
    // A slot's own picture dropped back on it is refused, so its register record is kept.
    if (dragged.samePictureAs(holders_.picture(slot)))
        return false;
    takeNewPicture(slot, dragged, false);
    return true;
}

void CaptureSlots::emptySelectedSlots()
{
    // toggleSelection runs before clearSlot, so the queue loses the slot's code before the slot is
    // emptied; the large view is not in this loop.
    for (int slot = kFirstCapture; slot <= kLastSlot; ++slot) {
        if (!workstation_.capture.Pic_Sel[slot])
            continue;
        toggleSelection(slot);
        clearSlot(slot);
    }
}

} // namespace ortivue
