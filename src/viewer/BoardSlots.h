#pragma once

#include "sharedslots/SelectionQueue.h"
#include "sharedslots/SlotHolders.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace ortivue {

class Asker;
struct LoadedPicture;
class PreviewMaker;
class Workstation;

// The comparison board's twenty slots and every rule on them: selection in the shared
// queue, moving a picture to another slot, placing files of the title folder, effects,
// restore and saving back. Names and selection flags live in the workstation's records
// (Cmp_Nm, Cmp_Sel) so they outlive the window; the pictures live in the window's holders;
// each slot's restore copy (the picture as it was loaded) lives here.
class BoardSlots {
public:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 20;
    static constexpr int kPerRow = 4;
    static constexpr int kRows = 5;
    static constexpr int kViewerPlaces = 8;

    enum class Effect { Flip, Mirror, Grey, Negative, Sharpen, Emboss, Restore };
    enum class Move { Nothing, Toggled, Declined, Moved };

    BoardSlots(Workstation& workstation, SlotHolders& holders);
    ~BoardSlots();

    // Makes the previews the board's loads ask for; tells the user of a folder that
    // cannot take them.
    PreviewMaker& previews() { return *previews_; }

    // Told to take the highlight off a picture of another window pushed out of the queue.
    std::function<void(int captureSlot)> captureDeselected;
    std::function<void(int bookmarkPicture)> bookmarkDeselected;

    bool holdsPicture(int slot) const;
    bool isSelected(int slot) const;
    // The selected slots holding a picture, in slot order.
    QList<int> selectedSlots() const;
    QList<int> filledSlots() const;
    QString name(int slot) const;

    // Selects or deselects a slot that holds a picture; an empty slot stays as it is.
    void toggleSelection(int slot);
    // Takes a selected slot's selection off (and out of the queue).
    void deselect(int slot);
    // Repaints every highlight from the shared flags.
    void showHighlights();

    // A picture dragged from `from` onto `to`. On the same slot it toggles the selection;
    // onto a filled slot it asks first. The restore copy and the name go with the picture.
    Move drag(int from, int to, Asker& asker);

    // Empties a slot: selection, picture, name and restore copy.
    void emptySlot(int slot);
    void removeSelected();
    void emptyBoard();

    // The title folder's file for a name; empty when the name would leave the folder.
    QString titleFile(const QString& name) const;
    struct Placement {
        int slot = 0;
        QString name;
    };
    // Loads the files of the title folder into their slots (in parallel); a file that does
    // not load leaves its slot, name and restore copy unchanged. Gives back the slots filled.
    QList<int> place(const QList<Placement>& placements);
    // Loads the named files (in parallel) into the empty slots, first empty slot first, in
    // the order of the names; a file that does not load takes no slot, and names left
    // when no slot is empty are passed over. Gives back the slots filled.
    QList<int> placeInEmptySlots(const QStringList& names);
    // Asks before a filled slot is overwritten: true to go on.
    static bool mayOverwrite(Asker& asker);

    // Runs an effect (or the restore) on every selected slot, in slot order.
    void applyToSelected(Effect effect);
    // Writes every selected slot's displayed picture, at full resolution, over its file in
    // the title folder. Each failure is told; gives back the number of files written.
    int saveSelected(Asker& asker);

    Picture restoreCopy(int slot) const { return restore_.at(static_cast<size_t>(slot)); }

    // The pictures the enlarged viewer gets: the selected slots, then the given bookmark
    // pictures, eight at most.
    QList<Picture> viewerPictures(const QList<Picture>& selectedBookmarks = {}) const;
    // The files of the slots among viewerPictures(), in the same places.
    QStringList viewerFiles() const;
    // The pictures of row `row` (0..4), in slot order, and their files.
    QList<Picture> rowPictures(int row) const;
    QStringList rowFiles(int row) const;
    // Each slot's picture takes its file's recipe in force again (after it was adjusted elsewhere).
    void reloadRecipes(const QList<int>& slotList);
    QList<Picture> pictures(const QList<int>& slotList) const;
    QStringList names(const QList<int>& slotList) const;

    // The slots whose file has been replaced or removed (by another workstation or program)
    // since its picture was placed or saved here: what they show is no longer what the file holds.
    QList<int> replacedSlots() const;

    // The size a slot shows its picture at: files placed on the board decode only that large.
    void setSlotViewSize(QSize size) { slotViewSize_ = size; }
    // The device size a slot's paint scales a whole picture to: loads make that view ahead.
    void setFittedViewSize(std::function<QSize(QSize pictureSize)> sizeFor) { fittedViewSize_ = std::move(sizeFor); }

private:
    SelectionQueue queue();
    QList<int> rowSlots(int row) const;
    // A slot's name, restore copy and file stamp for `picture`.
    void fill(int slot, const QString& name, const Picture& picture);
    void setSelected(int slot, bool selected);
    // The files' pictures with what the register holds for them (recipes, measurements), a
    // file changed since it was filed told of; in the order of `paths`. Each is handed to
    // `arrived` with its index as soon as it is in, while the later ones are still read.
    using Arrived = std::function<void(int index, const LoadedPicture& loaded)>;
    QList<LoadedPicture> loadWithRecords(const QStringList& paths, const Arrived& arrived);

    Workstation& workstation_;
    SlotHolders& holders_;
    QSize slotViewSize_;
    std::function<QSize(QSize)> fittedViewSize_;
    std::unique_ptr<PreviewMaker> previews_;
    std::array<Picture, kLast + 1> restore_;
    // Size and time of writing of each slot's file when its picture was placed or saved.
    struct FileStamp {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);
    std::array<FileStamp, kLast + 1> placed_{};
};

} // namespace ortivue
