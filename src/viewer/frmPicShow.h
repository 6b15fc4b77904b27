#pragma once

#include "platform/picture/PictureList.h"
#include "viewer/PicShowSequence.h"

#include <QDialog>
#include <QPointF>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ortivue {

class PictureBox;
class PictureMeasureTool;
class Workstation;

// The enlarged viewer: a full-screen modal window showing up to eight handed-over
// pictures side by side (one of them can be enlarged, drawn on in red and saved under
// another name), or any number of pictures as a slideshow. It works on copies only.
//
// A caller sets globals.PicShow_Count, fills TempLead() with copies at positions
// 0, 1, ..., then calls Iq_Pic_In() and Show_Setting() (or Pic_Show() for a slideshow)
// and shows the window modally; Enter or Escape hides it in every state.
class frmPicShow : public QDialog {
    Q_OBJECT
public:
    explicit frmPicShow(Workstation& workstation, QWidget* parent = nullptr);
    ~frmPicShow() override;

    // The hand-over list.
    PictureList& TempLead() { return TempLead_; }

    // Hands `pictures` over in their order and shows them laid out, modally.
    // `files` names each picture's filed file where it has one, so it can be adjusted here.
    static void showLaidOut(Workstation& workstation, const QList<Picture>& pictures, QWidget* parent,
                            const QStringList& files = {});
    // The filed file of each handed-over picture, by position (empty: not a filed picture).
    void setPictureFiles(const QStringList& files) { files_ = files; }

    void Iq_Pic_In();
    void Show_Setting();
    void Pic_Show();
    // One tick of the slideshow timer.
    void Timer1_Timer();

    PictureBox* Leadshow(int index) const { return Leadshow_.at(static_cast<size_t>(index)); }
    PictureBox* ShowTemp() const { return ShowTemp_; }
    PictureMeasureTool* measureTool(int index) const { return measureTools_.at(static_cast<size_t>(index)); }
    QFrame* Pan_W_Inf() const { return Pan_W_Inf_; }
    QPushButton* Com_W_Save() const { return Com_W_Save_; }
    QPushButton* Com_W_Path() const { return Com_W_Path_; }
    QPushButton* Com_W_Adjust() const { return Com_W_Adjust_; }
    QLineEdit* Text_W_File() const { return Text_W_File_; }
    QTimer* Timer1() const { return Timer1_; }

    bool isEnlarged() const { return enlarged_; }
    int enlargedIndex() const { return enlargedIndex_; }
    bool interactionOn() const { return interaction_; }
    const std::optional<PicShowSequence>& slideshow() const { return sequence_; }

    // The title-folder dialog the save-folder button opens, modally; it changes
    // globals.Title_Path when the user confirms. Until it is set the button keeps the
    // folder it shows, disabled.
    void setFolderDialog(std::function<void()> dialog);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildInfoPanel();
    QSizeF windowTwips() const;
    int count() const;
    bool isStrokeBox(int index) const;

    void boxMouseDown(int index, Qt::MouseButton button, QPointF position);
    void boxMouseMove(int index, Qt::MouseButtons buttons, QPointF position);
    void boxMouseUp(int index, Qt::MouseButton button);
    void enlarge(int index);
    void restore(bool resetStroke);
    // Measuring is offered on the one picture shown large, as strokes are.
    void offerMeasuring();

    void saveUnderAnotherName();
    // Opens the adjustment panel on the shown filed pictures (the enlarged one alone).
    void adjustShown();
    void chooseSaveFolder();
    static void letEventsRun();

    Workstation& workstation_;
    std::array<PictureBox*, 8> Leadshow_{};
    PictureBox* ShowTemp_ = nullptr;
    std::array<PictureMeasureTool*, 8> measureTools_{};
    PictureList TempLead_;
    QFrame* Pan_W_Inf_ = nullptr;
    QPushButton* Com_W_Save_ = nullptr;
    QPushButton* Com_W_Path_ = nullptr;
    QPushButton* Com_W_Adjust_ = nullptr;
    QStringList files_;
    QLabel* fileNameLabel_ = nullptr;
    QLineEdit* Text_W_File_ = nullptr;
    QTimer* Timer1_ = nullptr;

    bool interaction_ = false;
    bool copyPending_ = true;
    bool enlarged_ = false;
    int enlargedIndex_ = 0;
    QRect savedBox_;
    QPointF previousPoint_;
    QPointF currentPoint_;
    std::optional<PicShowSequence> sequence_;
    std::function<void()> folderDialog_;
};

} // namespace ortivue
