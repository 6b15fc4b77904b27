/*
 * Creates one PictureBox for each board slot, from BoardSlots::kFirst to kLast, in a grid kPerRow
 * wide, each with a hidden name label, and handles their mouse events. With the search panel open,
 * a left press places the panel's active file. Otherwise the press starts a drag recorded in
 * dragFrom_, and a release on that same box finds the slot under the pointer and asks rules_ to
 * move the picture. A right press sends the board's pictures, plus any selected bookmark pictures,
 * to the viewer. The board then reloads the recipes and measure marks for its slots.
 */
#include "viewer/frmOrtivue.h"
#include "viewer/PictureMeasureTool.h"

#include "viewer/BookmarksAside.h"
#include "viewer/frmOrtivueLayout.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"
#include "workstation/Workstation.h"

#include <QLabel>

// The board's twenty slots: building them, the mouse on them, and handing pictures to the viewer.

namespace ortivue {

using namespace board_layout;

void frmOrtivue::buildSlots()
{
    for (int slot = BoardSlots::kFirst; slot <= BoardSlots::kLast; ++slot) {
        auto* box = new PictureBox(this);
        box->setObjectName(QStringLiteral("Capture_Lead_%1").arg(slot));
        // Slot numbers start at 1 here. For example, with kPerRow of 4, slot 6 is column 5 % 4 = 1
        // and row 5 / 4 = 1, placed at 5010, 1740 twips.
        const int column = (slot - 1) % BoardSlots::kPerRow;
        const int row = (slot - 1) / BoardSlots::kPerRow;
        box->setGeometry(twipsRect(kColumnX[column], kRowY[row], kSlotWidth, kSlotHeight));
        box->setFitMode(FitMode::KeepAspect);
        box->setBackground(QColor(48, 48, 48));
        box->setScaleUnit(PictureBox::ScaleUnit::Pixels);
        connect(box, &PictureBox::mouseDown, this,
                [this, slot](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF) { slotPressed(slot, button); });
        connect(box, &PictureBox::mouseUp, this,
                [this, slot](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF position) {
                    slotReleased(slot, button, position);
                });
        Capture_Lead_[static_cast<size_t>(slot)] = box;

        // The label is a child of the box at its top-left corner. It stays hidden until showNames
        // or markReplacedSlots shows it.
        auto* label = new QLabel(box);
        label->setGeometry(0, 0, 151, 20);
        label->setAutoFillBackground(true);
        label->hide();
        nameLabels_[static_cast<size_t>(slot)] = label;
    }
}

void frmOrtivue::emptyBoard()
{
    rules_->emptyBoard();
    // Bookmarks close only when they are open and a closer is linked.
    if (workstation_.globals.BookMark_Open && links_.closeBookmarks)
        links_.closeBookmarks();
}

void frmOrtivue::loadTitlePictures(const QStringList& names)
{
    // Unlike emptyBoard, this leaves the bookmark window open.
    rules_->emptyBoard();
    rules_->placeInEmptySlots(names);
}

void frmOrtivue::showNames()
{
    for (int slot = BoardSlots::kFirst; slot <= BoardSlots::kLast; ++slot) {
        const QString name = rules_->name(slot);
        // Slots with a blank name keep whatever label they had. They are not hidden here.
        if (name.trimmed().isEmpty())
            continue;
        QLabel* label = nameLabel(slot);
        // Clearing the style sheet returns a label once marked as replaced to its plain look.
        label->setStyleSheet(QString());
        label->setText(name);
        label->setFont(Capture_Lead_[static_cast<size_t>(slot)]->font());
        // The name's box is 151 by 20, wider when the name needs it (within the slot).
        fitLabelOnHolder(label, QPoint(0, 0), 0);
        // For example, a label fitted to 90×16 becomes 151×20 in a 153-pixel-wide box, and 120×20
        // in a 120-pixel box.
        label->resize(qMax(label->width(), qMin(151, label->parentWidget()->width())), qMax(label->height(), 20));
        label->show();
    }
}

void frmOrtivue::markReplacedSlots()
{
    for (int slot : rules_->replacedSlots()) {
        QLabel* label = nameLabel(slot);
        label->setText(QStringLiteral("바뀐 그림: ") + rules_->name(slot));
        // Replaced slots get a red label, and unlike showNames no minimum size is applied.
        label->setStyleSheet(QStringLiteral("color: white; background-color: #c00000;"));
        fitLabelOnHolder(label, QPoint(0, 0), 0);
        label->show();
    }
}

void frmOrtivue::SelectCom_Click(int row)
{
    handOverToViewer(rules_->rowPictures(row), rules_->rowFiles(row));
}

void frmOrtivue::handOverToViewer(const QList<Picture>& pictures, const QStringList& files)
{
    // An empty list does nothing, not even the reload below.
    if (pictures.isEmpty())
        return;
    BookmarksAside aside(workstation_.globals, links_.showBookmarks);
    // A linked viewer takes precedence. Otherwise frmPicShow lays the pictures out in its own
    // modal window.
    if (links_.showViewer)
        links_.showViewer(pictures);
    else
        frmPicShow::showLaidOut(workstation_, pictures, this, files);
    // What was adjusted in the viewer and measured in the viewer shows on the board too.
    rules_->reloadRecipes(rules_->filledSlots());
    // Every slot's box is passed, filled or not.
    QList<PictureBox*> holders;
    for (int slot = BoardSlots::kFirst; slot <= BoardSlots::kLast; ++slot)
        holders << Capture_Lead(slot);
    refreshMeasureMarks(workstation_, holders);
}

void frmOrtivue::slotPressed(int slot, Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        // Bookmark pictures are added only when the bookmark window is open and a getter is
        // linked. Otherwise an empty list is passed.
        const QList<Picture> bookmarks = workstation_.globals.BookMark_Open && links_.selectedBookmarkPictures
                                             ? links_.selectedBookmarkPictures()
                                             : QList<Picture>();
        handOverToViewer(rules_->viewerPictures(bookmarks), rules_->viewerFiles());
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (panelOpen_) {
        placeActiveFile(slot);
        return;
    }
    dragFrom_ = slot;
    // dragFrom_ is set even on an empty slot. Only the cursor shows whether there is anything to
    // move.
    if (rules_->holdsPicture(slot))
        Capture_Lead(slot)->setCursor(Qt::DragMoveCursor);
}

void frmOrtivue::slotReleased(int slot, Qt::MouseButton button, QPointF position)
{
    // Qt delivers the release to the box that got the press, so only that box's release can end
    // the drag.
    if (button != Qt::LeftButton || dragFrom_ != slot)
        return;
    dragFrom_ = 0;
    PictureBox* source = Capture_Lead(slot);
    source->unsetCursor();
    // The box-local position is mapped to global and tested against every slot. A result of 0
    // means the pointer left all visible slots, and the drag is dropped.
    const int target = slotAt(source->mapToGlobal(position.toPoint()));
    if (target != 0)
        rules_->drag(slot, target, workstation_.asker());
}

int frmOrtivue::slotAt(QPoint globalPosition) const
{
    for (int slot = BoardSlots::kFirst; slot <= BoardSlots::kLast; ++slot) {
        const PictureBox* box = Capture_Lead_[static_cast<size_t>(slot)];
        // Hidden boxes never match. The lowest-numbered slot that contains the point wins.
        if (box->isVisible() && box->rect().contains(box->mapFromGlobal(globalPosition)))
            return slot;
    }
    return 0;
}

} // namespace ortivue
