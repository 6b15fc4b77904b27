/*
 * Keeps the rules for the board's twenty slots. The pictures live in the window's holders, while
 * names, selection flags and the shared selection order live in the workstation globals. Restore
 * copies and file stamps are kept here. Loads read files in parallel through the board loader,
 * attach what the register holds, and then fill the slots. Saving writes the shown picture back
 * over its title-folder file and refreshes the stamp, so that replacedSlots reports only changes
 * made outside.
 */
#include "viewer/BoardSlots.h"

#include "history/PictureHistory.h"
#include "history/ShownRecipes.h"
#include "platform/ask/Asker.h"
#include "platform/files/OutputFile.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureEffects.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PreviewMaker.h"
#include "records/PictureFileName.h"
#include "sharedslots/FiledPictureRecords.h"
#include "sharedslots/SharedSelection.h"
#include "viewer/BoardPictureLoader.h"
#include "workstation/PreviewFolderNotice.h"
#include "workstation/Workstation.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

namespace ortivue {

namespace {

constexpr int kBestQuality = 2;

// A ".bmp" or ".png" file keeps its kind, so the saved file still loads under its name;
// everything else is written as JPEG. Both ways replace the file only once it is whole.
int savePictureOver(const Picture& picture, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("bmp") && suffix != QLatin1String("png"))
        return savePictureKeepingBytes(picture, path, kBestQuality);
    OutputFile output(path); // only over nothing or a regular file, never through a link
    QFile file;
    // Either failing to get the output stream or failing to open it as a device reports
    // NotAbleToOpenFile.
    if (!output.stream() || !file.open(output.stream(), QIODevice::WriteOnly))
        return PictureError::NotAbleToOpenFile;
    QImageWriter writer(&file, suffix.toLatin1());
    const bool written = writer.write(picture.image());
    // The device is closed before the commit, so every written byte has reached the stream before
    // the file is replaced.
    file.close();
    // A failed encode and a failed commit both report ErrorWritingFile.
    if (!written || !output.commit())
        return PictureError::ErrorWritingFile;
    return PictureError::None;
}

} // namespace

BoardSlots::BoardSlots(Workstation& workstation, SlotHolders& holders)
    : workstation_(workstation)
    , holders_(holders)
    , previews_(std::make_unique<PreviewMaker>())
{
    // This must come after previews_ is built, since it is handed the maker itself.
    tellWhenPreviewsUnavailable(workstation_, *previews_);
}

BoardSlots::~BoardSlots() = default;

SelectionQueue BoardSlots::queue()
{
    // A queue is made over Sel_Order on each call, so the queue's state lives in the workstation
    // globals, not in this object.
    return SelectionQueue(workstation_.globals.Sel_Order);
}

bool BoardSlots::holdsPicture(int slot) const
{
    // The range check comes first, so the holders are never asked about a slot outside 1 to 20;
    // such a slot counts as empty.
    return slot >= kFirst && slot <= kLast && holders_.picture(slot).holdsPicture();
}

bool BoardSlots::isSelected(int slot) const
{
    return workstation_.globals.Cmp_Sel[slot] != 0;
}

QList<int> BoardSlots::selectedSlots() const
{
    QList<int> chosen;
    // A slot whose flag is set but which is empty is left out.
    for (int slot = kFirst; slot <= kLast; ++slot)
        if (isSelected(slot) && holdsPicture(slot))
            chosen.append(slot);
    return chosen;
}

QList<int> BoardSlots::filledSlots() const
{
    QList<int> filled;
    for (int slot = kFirst; slot <= kLast; ++slot)
        if (holdsPicture(slot))
            filled.append(slot);
    return filled;
}

QString BoardSlots::name(int slot) const
{
    return workstation_.globals.Cmp_Nm[slot];
}

void BoardSlots::setSelected(int slot, bool selected)
{
    // The flag and the highlight are written together, so the two stay in step.
    workstation_.globals.Cmp_Sel[slot] = truth(selected);
    holders_.setHighlight(slot, selected);
}

void BoardSlots::toggleSelection(int slot)
{
    if (!holdsPicture(slot))
        return;
    if (isSelected(slot)) {
        deselect(slot);
        return;
    }
    // The flag and highlight go on first. The slot then joins the shared queue, and the
    // deselectors are called for any entry it pushes out: board slots through the holders, capture
    // and bookmark entries through the callbacks the window sets.
    setSelected(slot, true);
    SelectionHighlights highlights;
    highlights.board = [this](int pushedOut) { holders_.setHighlight(pushedOut, false); };
    highlights.capture = captureDeselected;
    highlights.bookmark = bookmarkDeselected;
    queue().select(SelectionQueue::boardCode(slot), sharedDeselectors(workstation_, std::move(highlights)));
}

void BoardSlots::deselect(int slot)
{
    // Returning early keeps an unselected slot from being removed from the queue a second time.
    if (!isSelected(slot))
        return;
    setSelected(slot, false);
    queue().remove(SelectionQueue::boardCode(slot));
}

void BoardSlots::showHighlights()
{
    // The highlights are painted from the flags alone, whether or not the slot holds a picture.
    for (int slot = kFirst; slot <= kLast; ++slot)
        holders_.setHighlight(slot, isSelected(slot));
}

bool BoardSlots::mayOverwrite(Asker& asker)
{
    return asker.askYesNo(QStringLiteral("그림이 이미 있습니다.  덮어 쓸까요?"), QStringLiteral("주의!"),
                          AskIcon::Question);
}

BoardSlots::Move BoardSlots::drag(int from, int to, Asker& asker)
{
    if (!holdsPicture(from))
        return Move::Nothing;
    if (from == to) {
        toggleSelection(from);
        return Move::Toggled;
    }
    // Declining leaves both slots as they were. Accepting deselects the target first, so its queue
    // entry does not outlive its picture.
    if (holdsPicture(to)) {
        if (!mayOverwrite(asker))
            return Move::Declined;
        deselect(to);
    }
    // The picture, restore copy, stamp and name are copied before emptySlot clears the source. The
    // source's selection is dropped rather than carried to the target.
    holders_.setPicture(to, holders_.picture(from));
    restore_[to] = restore_[from];
    placed_[to] = placed_[from];
    GlobalModule& globals = workstation_.globals;
    globals.Cmp_Nm[to] = globals.Cmp_Nm[from];
    emptySlot(from);
    return Move::Moved;
}

void BoardSlots::emptySlot(int slot)
{
    deselect(slot);
    // deselect acts only on a selected slot; this second call takes the flag and highlight off in
    // every case.
    setSelected(slot, false);
    holders_.setPicture(slot, Picture());
    restore_[slot] = Picture();
    placed_[slot] = {};
    workstation_.globals.Cmp_Nm[slot].clear();
}

void BoardSlots::removeSelected()
{
    for (int slot = kFirst; slot <= kLast; ++slot)
        if (isSelected(slot))
            emptySlot(slot);
}

void BoardSlots::emptyBoard()
{
    for (int slot = kFirst; slot <= kLast; ++slot)
        emptySlot(slot);
}

QString BoardSlots::titleFile(const QString& name) const
{
    // The name is trimmed before it is joined to Title_Path, matching the trimmed name fill
    // stores.
    return pictureFilePath(workstation_.globals.Title_Path, name.trimmed());
}

// The holder's picture is not set here; callers show it. The stamp taken now is what replacedSlots
// compares against later.
void BoardSlots::fill(int slot, const QString& name, const Picture& picture)
{
    restore_[slot] = picture;
    placed_[slot] = stampOf(titleFile(name));
    workstation_.globals.Cmp_Nm[slot] = name.trimmed();
}

QList<LoadedPicture> BoardSlots::loadWithRecords(const QStringList& paths, const Arrived& arrived)
{
    // The files are read on the other cores while the register is asked here what goes with
    // them; each picture takes it as soon as it is in, and is shown then.
    QFuture<LoadedPicture> reading = startBoardPictures(
        paths, slotViewSize_, workstation_.pictureMemoryLimit(), previews_.get(), PreviewDecode::ToHolder, fittedViewSize_);
    const FiledPictureRecords records(workstation_, paths);
    QList<LoadedPicture> loaded;
    loaded.reserve(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        loaded.append(reading.resultAt(i)); // waits for this one only
        // The register's records are attached before `arrived` sees the picture, so restore copies
        // made in fill carry them too.
        records.giveTo(paths[i], loaded.last().picture);
        arrived(i, loaded.last());
        // Painted as soon as the window's thread would otherwise wait for the next one.
        if (i + 1 == paths.size() || !reading.isResultReadyAt(i + 1))
            holders_.paintArrived();
    }
    // Damaged files are reported once, after every file is in.
    records.tellDamaged();
    return loaded;
}

QList<int> BoardSlots::place(const QList<Placement>& placements)
{
    // Every question the load asks the register, the tooth tags the slots show included.
    const DbSharedReads reads = sharedRegisterReads(workstation_);
    QStringList paths;
    for (const Placement& placement : placements)
        paths.append(titleFile(placement.name));
    QList<int> filled;
    QList<QPair<int, Picture>> shown;
    loadWithRecords(paths, [&](int i, const LoadedPicture& loaded) {
        // A failed file leaves its slot's picture, name, restore copy and stamp untouched.
        if (loaded.error != 0)
            return;
        fill(placements[i].slot, placements[i].name, loaded.picture);
        // showArriving shows each picture as it comes in; setPictures then sets all the shown
        // pictures at once after the load.
        holders_.showArriving(placements[i].slot, loaded.picture);
        shown.append({placements[i].slot, loaded.picture});
        filled.append(placements[i].slot);
    });
    holders_.setPictures(shown);
    return filled;
}

QList<int> BoardSlots::placeInEmptySlots(const QStringList& names)
{
    const DbSharedReads reads = sharedRegisterReads(workstation_);
    QStringList paths;
    for (const QString& name : names)
        paths.append(titleFile(name));
    QList<int> filled;
    QList<QPair<int, Picture>> shown;
    // The cursor only moves forward through the whole load. With slots 1 and 2 filled and names A,
    // B (fails), C, A goes to slot 3, B is skipped, and C goes to slot 4.
    int slot = kFirst;
    loadWithRecords(paths, [&](int i, const LoadedPicture& loaded) {
        if (loaded.error != 0)
            return;
        while (slot <= kLast && holdsPicture(slot))
            ++slot;
        // Once no slot is empty, later pictures are still read but are dropped.
        if (slot > kLast)
            return;
        fill(slot, names[i], loaded.picture);
        holders_.showArriving(slot, loaded.picture);
        shown.append({slot, loaded.picture});
        // The cursor steps past the slot just filled, so it does not rely on the holder already
        // holding that picture.
        filled.append(slot++);
    });
    holders_.setPictures(shown);
    return filled;
}

void BoardSlots::applyToSelected(Effect effect)
{
    for (int slot : selectedSlots()) {
        // Effects work on a copy of the shown picture. restore_ is never changed here, so Restore
        // always brings back the picture as it was loaded.
        Picture picture = holders_.picture(slot);
        switch (effect) {
        case Effect::Flip:
            flipPicture(picture);
            break;
        case Effect::Mirror:
            mirrorPicture(picture);
            break;
        case Effect::Grey:
            greyPicture(picture);
            break;
        case Effect::Negative:
            invertPicture(picture);
            break;
        case Effect::Sharpen:
            sharpenPicture(picture, 100);
            break;
        case Effect::Emboss:
            embossPicture(picture, 1, 500);
            break;
        case Effect::Restore:
            picture = restore_[slot];
            break;
        }
        holders_.setPicture(slot, picture);
    }
}

int BoardSlots::saveSelected(Asker& asker)
{
    int written = 0;
    QStringList failures;
    // The file saved over is kept as a version first; a file whose version cannot be kept stays.
    PictureHistory history = PictureHistory::of(workstation_);
    for (int slot : selectedSlots()) {
        const QString path = titleFile(name(slot));
        const Picture picture = holders_.picture(slot);
        // InvalidFilename is set in advance, so an empty path is reported with it, since the &&
        // skips replaceFile.
        int error = PictureError::InvalidFilename;
        QString problem;
        const bool saved =
            !path.isEmpty() && history.replaceFile(
                                   path, [&picture](const QString& target) { return savePictureOver(picture, target); },
                                   AuditEntry{}, problem, error);
        if (saved) {
            ++written;
            // The stamp is refreshed after a save, so this program's own write is not reported by
            // replacedSlots.
            placed_[slot] = stampOf(path);
        }
        // A problem text from the history step wins over the error code.
        if (!problem.isEmpty())
            failures << name(slot).trimmed() + QStringLiteral(" : ") + problem;
        else if (!saved)
            failures << name(slot).trimmed() + QStringLiteral(" : ") + DecodeError(error);
    }
    // All failures go out as one message, one line per slot.
    if (!failures.isEmpty())
        asker.tell(QStringLiteral("그림을 저장하지 못했습니다.\r\n") + failures.join(QStringLiteral("\r\n")),
                   QStringLiteral("저장"), AskIcon::Warning);
    return written;
}

BoardSlots::FileStamp BoardSlots::stampOf(const QString& path)
{
    const QFileInfo file(path);
    // A missing file, or a path that is not a regular file, gives the default stamp {-1, 0}. So a
    // file removed after placing no longer matches, while a file missing both times does.
    if (path.isEmpty() || !file.isFile())
        return {};
    return {file.size(), file.lastModified().toMSecsSinceEpoch()};
}

QList<int> BoardSlots::replacedSlots() const
{
    QList<int> replaced;
    for (int slot : filledSlots()) {
        // Slots with a blank name are never reported.
        if (!name(slot).trimmed().isEmpty() && stampOf(titleFile(name(slot))) != placed_[slot])
            replaced << slot;
    }
    return replaced;
}

QList<Picture> BoardSlots::pictures(const QList<int>& slotList) const
{
    QList<Picture> chosen;
    for (int slot : slotList)
        chosen.append(holders_.picture(slot));
    return chosen;
}

QStringList BoardSlots::names(const QList<int>& slotList) const
{
    QStringList chosen;
    for (int slot : slotList)
        chosen.append(name(slot));
    return chosen;
}

QList<Picture> BoardSlots::viewerPictures(const QList<Picture>& selectedBookmarks) const
{
    // Selected slots come first, capped at eight, and bookmarks fill the rest, skipping empty
    // ones. For example, six selected slots and five bookmarks give six slots and two bookmarks.
    QList<Picture> chosen = pictures(selectedSlots()).mid(0, kViewerPlaces);
    for (const Picture& picture : selectedBookmarks) {
        if (chosen.size() >= kViewerPlaces)
            break;
        if (picture.holdsPicture())
            chosen.append(picture);
    }
    return chosen;
}

QStringList BoardSlots::viewerFiles() const
{
    QStringList files;
    // Only slot entries have files, so bookmark places in viewerPictures have no entry here.
    for (const int slot : selectedSlots().mid(0, kViewerPlaces))
        files.append(titleFile(name(slot)));
    return files;
}

QList<int> BoardSlots::rowSlots(int row) const
{
    QList<int> slotList;
    // Row r covers slots r × 4 + 1 to r × 4 + 4: row 0 is slots 1 to 4 and row 4 is slots 17 to
    // 20. Empty slots are left out.
    for (int slot = row * kPerRow + 1; slot <= row * kPerRow + kPerRow; ++slot)
        if (holdsPicture(slot))
            slotList.append(slot);
    return slotList;
}

QList<Picture> BoardSlots::rowPictures(int row) const
{
    return pictures(rowSlots(row));
}

QStringList BoardSlots::rowFiles(int row) const
{
    QStringList files;
    for (const int slot : rowSlots(row))
        files.append(titleFile(name(slot)));
    return files;
}

void BoardSlots::reloadRecipes(const QList<int>& slotList)
{
    QStringList paths;
    // A blank-named slot gets an empty path but keeps its place, so paths[i] stays matched with
    // slotList[i].
    for (const int slot : slotList)
        paths.append(name(slot).trimmed().isEmpty() ? QString() : titleFile(name(slot)));
    const QHash<QString, ViewRecipe> recipes = ShownRecipes::recipesFor(workstation_, paths);
    for (int i = 0; i < slotList.size(); ++i) {
        if (paths[i].isEmpty() || !holdsPicture(slotList[i]))
            continue;
        Picture picture = holders_.picture(slotList[i]);
        const ViewRecipe recipe = recipes.value(paths[i]);
        // An unchanged recipe is skipped, so its slot is not set again.
        if (picture.recipe() == recipe)
            continue;
        picture.setRecipe(recipe);
        holders_.setPicture(slotList[i], picture);
    }
}

} // namespace ortivue
