#pragma once

#include "capture/BookmarkList.h"
#include "capture/BookmarkPictureCache.h"

#include <QWidget>
#include <array>
#include <functional>

class QPushButton;

namespace ortivue {

class BookmarkCopies;
class PictureBox;
class Workstation;

// The bookmark window "북마크 그림": a small window above the others that shows a list of
// picture files ten at a time for comparison. Its pictures are selected together with the
// capture window's and the board's (codes 50 to 59 of the shared queue), shown in the
// capture window's large view by a left click and handed to the enlarged viewer by a
// right click. Closing it unloads it; BookMark_Open tells the other windows it is open.
class frmBookMark : public QWidget {
    Q_OBJECT
public:
    // The windows this one reaches.
    struct Links {
        // Into the capture window's large view, while that window is loaded.
        std::function<void(const Picture&)> showInLargeView;
        // The selected pictures of the board or of the capture window followed by the given
        // bookmark pictures, eight at most.
        std::function<QList<Picture>(const QList<Picture>& bookmarks)> boardViewerPictures;
        std::function<QList<Picture>(const QList<Picture>& bookmarks)> captureViewerPictures;
        // The enlarged viewer, modal; unset shows frmPicShow.
        std::function<void(const QList<Picture>&)> showViewer;
        // Highlights to take off a board or capture slot pushed out of the shared queue.
        std::function<void(int boardSlot)> boardDeselected;
        std::function<void(int captureSlot)> captureDeselected;
    };

    enum Button { Previous = 0, Next = 1, Remove = 2, Close = 3 };
    static constexpr int kPictures = BookmarkList::kPicturesPerPage;

    frmBookMark(Workstation& workstation, BookmarkCopies& copies, Links links, QWidget* parent = nullptr);
    ~frmBookMark() override;

    // The patient Sel_ChtNo's filed pictures (of the visit Sel_Ymd when it is a date).
    void BookMark_Search();
    // Pictures of the capture window's slots: each is written to a file of its own, added
    // to the end of the list and shown in the first empty picture of the page, if any.
    void addPictures(const QList<Picture>& pictures);
    // Picture files from a folder: the list starts afresh with them, as if the window had
    // been closed and opened again, and the first ten are shown.
    void replaceWithFiles(const QStringList& files);
    // Picture files fetched from elsewhere (earlier studies from the archive): added to the
    // end of the list, beside what it shows.
    void appendFiles(const QStringList& files);

    void BookmarkCom_Click(int index);
    // A mouse press on picture k, as the window takes it.
    void BookMarkPic_MouseDown(int picture, Qt::MouseButton button);
    void toggleSelection(int picture);
    // The selected pictures that hold one, in picture order.
    QList<Picture> selectedPictures() const;
    // Takes the highlight off a picture whose selection another window pushed out.
    void removeHighlight(int picture);

    // Until the window closes (it is deleted later).
    bool isOpen() const { return open_; }

    PictureBox* BookMarkPic(int picture) const { return pictures_.at(static_cast<size_t>(picture)); }
    QPushButton* BookmarkCom(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    const BookmarkList& list() const { return list_; }
    int CurRow() const { return list_.CurRow(); }
    int MaxCount() const { return list_.MaxCount(); }
    const BookmarkPictureCache& pictureCache() const { return cache_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    // Deselects, empties and unflags every picture of the page.
    void emptyPage();
    void loadPage();
    // Shows files[i] in picture places[i], each as it arrives, with what the register holds
    // for it; places beyond the files are emptied.
    void showPictures(const QStringList& files, const QList<int>& places);
    void updateButtons();
    void deselect(int picture);
    void handOverToViewer();
    // Closing and unloading: every selection ends and BookMark_Open is cleared, once.
    void unload();
    // Searches again after pictures of `changed` were filed, replaced or deleted anywhere: the
    // page on show stays, and so does the selection while the page holds the same files.
    void refreshAfterChange(const QString& changed);

    Workstation& workstation_;
    BookmarkCopies& copies_;
    Links links_;
    BookmarkList list_;
    BookmarkPictureCache cache_;
    std::array<PictureBox*, kPictures> pictures_{};
    std::array<QPushButton*, 4> buttons_{};
    bool open_ = true;
    // The patient and visit of the list's search; empty when the list is not a search's.
    QString searchedChartNo_;
    QString searchedYmd_;
};

} // namespace ortivue
