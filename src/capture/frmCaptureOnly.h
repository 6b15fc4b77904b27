#pragma once

#include "sharedslots/CaptureSlotAccess.h"
#include "capture/CaptureSlots.h"
#include "capture/DrawingSettings.h"
#include "capture/DrawingStroke.h"
#include "sharedslots/SlotHolders.h"
#include "capture/ToolMenu.h"
#include "capture/UndoStack.h"
#include "platform/scan/ScanAcquisition.h"

#include <QSet>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSettings;
class QToolButton;

namespace ortivue {

class CaptureDeviceRegistry;
class LiveVideoView;
class ImportFolderWatch;
class Module_W_IC;
class PictureBatchLoad;
class PictureBox;
class RubberShapeOverlay;
class PictureMeasureTool;
struct PictureOverlay;
class VideoControl;
class Workstation;

// The capture window: live camera video in the large view's place, eight capture slots,
// twelve reference slots, the large view for looking and drawing, the toolbar and the
// popup menus. Its rules live in CaptureSlots, ToolMenu and DrawingStroke; this class
// only wires them to the holders, the camera and the scanner.
class frmCaptureOnly : public QWidget, public CaptureSlotAccess, private SlotHolders {
    Q_OBJECT
public:
    // The windows this one opens. An unset link leaves its button or entry disabled.
    struct Links {
        std::function<void()> showBoard;        // on closing
        std::function<void()> showTitleLibrary; // Call_Mode is 9 already
        std::function<void()> showVisitPicker;  // ProgramState cleared, Call_Mode 9
        std::function<void()> addToBookmarks;
        std::function<void()> printSelection;
        std::function<void()> showSaveDialog;
        std::function<void()> showFolderDialog; // modal
        std::function<void()> showReport;       // modal
        std::function<void()> openMemo;         // modal, for Cur_Slot
        std::function<void()> makePatientPhoto;
        // In place of the enlarged viewer frmPicShow, which is shown modally when unset.
        std::function<void(const QList<Picture>&)> showViewer;
        // The bookmark window: its selected pictures, hiding and showing it.
        std::function<QList<Picture>()> selectedBookmarkPictures;
        std::function<void(bool visible)> showBookmarks;
        std::function<void(int picture)> bookmarkDeselected;
        std::function<void(int boardSlot)> boardDeselected;
        // The image settings dialog refreshes its controls from the video control.
        std::function<void(VideoControl&)> refreshImageSettings;
        // Acquires one scanned page; unset means the first SANE scanner.
        std::function<ScanResult()> scan;
        // The history window of a patient's picture file; unset leaves its menu entry off.
        std::function<void(const QString& chartNo, const QString& picturePath)> showPictureHistory;
    };

    enum Button {
        Bookmark = 0,
        Report = 1,
        Save = 2,
        TitleLibrary = 3,
        Delete = 5,
        FolderDialog = 6,
        CaptureButton = 7,
        Close = 8,
        AddBookmarks = 9,
        Print = 10,
        Effects = 11,
        Extra = 12
    };
    enum WorkMode { CaptureMode = 0, ScanMode = 1, EditMode = 2 };
    enum Effect { MenuUD, MenuLR, MenuBW, MenuNT, MenuSP, MenuES };

    frmCaptureOnly(Workstation& workstation, CaptureDeviceRegistry& devices, QSettings& deviceSettings, Links links,
                   QWidget* parent = nullptr);
    ~frmCaptureOnly() override;

    void setLinks(Links links);

    // CaptureSlotAccess
    Picture slotPicture(int slot) const override;
    void setSlotPicture(int slot, const Picture& picture) override;
    void loadSlotPictures(const QMap<int, QString>& files) override;
    QSize slotViewSize() const override;
    void deselectSlot(int slot) override;
    void labelSlot(int slot, const QString& text) override;
    void Form_Clear2() override;

    void Form_Clear();
    void Capture_Play();
    void Scan_Play();
    void Capture_Mode_Action();
    void MenuModeSel_Click(int mode);
    void MenuPointSel_Click(int entry);
    void Menu_BoardSet_Click(int number);
    void MenuUndo_Click();
    void MenuColorSel_Click(int entry);
    void MenuLineWidthSel_Click(int entry);
    void MenuZoomPerSel_Click(int entry);
    void Menu_ORBScan_Click();
    // "DICOM 열기": a DICOM file chosen by the user into the first free slot.
    void Menu_DicomOpen_Click();
    int openDicomFile(const QString& path);
    // The watched import folder of this workstation while the window is open; none unset.
    ImportFolderWatch* importWatch() const { return importWatch_; }
    // Says how many files of the import folder wait while no patient is current.
    QLabel* importBanner() const { return importBanner_; }
    // "DICOM 전송": the current patient's filed pictures of the current date to the archive.
    void Menu_DicomSend_Click();
    // The history of the first selected slot's filed picture.
    void Menu_History_Click();
    // The tooth chart for the first selected slot; its teeth show on the slot's holder.
    void Menu_Teeth_Click();
    // Asks the live camera's pixel size at its present resolution, kept for its pictures.
    void Menu_DeviceCalibration_Click();
    void showSlotTeeth(int slot);
    // The slots that hold the measured picture show its new measurements too.
    void showMeasuresInSlots(const PictureOverlay& overlay);
    // The panel "조정" on the selected filed slots.
    void Menu_Adjust_Click();
    void applyEffect(Effect effect);
    void CaptureCom_Click(int index);

    // A picture from another window into the large view, in front of the video; the undo
    // stack starts afresh.
    void showInLargeView(const Picture& picture);
    // The selected slots' pictures followed by `bookmarks`, eight at most, for the viewer.
    QList<Picture> viewerPictures(const QList<Picture>& bookmarks);

    int Work_Mode() const { return workMode_; }
    int TempPage() const { return undo_.TempPage(); }
    UndoStack& undoStack() { return undo_; }
    DrawingSettings& drawingSettings() { return settings_; }
    const ToolMenu& toolMenu() const { return toolMenu_; }

    PictureBox* Capture_Lead(int slot) const { return holders_[slot]; }
    PictureBox* Zoom_Lead() const { return lens_; }
    // The measuring tools of the large view, offered in edit mode.
    PictureMeasureTool* largeMeasureTool() const { return largeMeasure_; }
    QLineEdit* dTextBox() const { return textBox_; }
    LiveVideoView* videoView() const { return videoView_; }
    VideoControl& ICImagingControl1() { return *video_; }
    QToolButton* CaptureCom(int index) const { return buttons_[index]; }
    QRadioButton* Option1() const { return option1_; }
    QRadioButton* Option2() const { return option2_; }
    // The hidden panel that says a print preview is being made.
    QLabel* SSPanel5() const { return busyPanel_; }
    QMenu* MenuMode() const { return menuMode_; }
    QMenu* EventMenu() const { return eventMenu_; }
    QAction* MenuModeSel(int i) const { return modeActions_[i]; }
    QAction* MenuPointSel(int i) const { return toolActions_[i]; }
    QAction* Menu_BoardSet(int i) const { return boardSetActions_[i]; }
    const RubberShapeOverlay& rubberOverlay() const { return *overlay_; }
    bool videoInFront() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Today's date as the register writes it (yyyyMMdd).
    static QString today();
    // SlotHolders
    Picture picture(int slot) const override;
    void setPicture(int slot, const Picture& picture) override;
    void setHighlight(int slot, bool on) override;
    // Hides the filed name shown on a holder.
    void removeSlotLabel(int slot);

    void buildHolders();
    void buildToolbar();
    void buildMenus();
    void updateLinkedButtons();
    void startCamera();
    void liveStart();
    void liveStop();
    void bringVideoToFront(bool video);
    void switchZoomOff();
    void applyToolChange(const ToolMenu::ViewChange& change);
    void setCaption();
    void firstActivation();
    void focusAfterButton();
    void startImportFolder();
    void updateImportBanner();
    void screenCleared();
    void handOverToViewer();

    void slotMouseDown(int slot, Qt::MouseButton button);
    void slotDropped(int slot, PictureBox* source);
    void largeViewDown(Qt::MouseButton button, QPointF position);
    void largeViewMove(Qt::MouseButtons buttons, QPointF position);
    void largeViewUp(Qt::MouseButton button, QPointF position);
    void partialZoomEnded(QRectF rect);
    void endScreenShapes();
    QPointF toPicture(QPointF boxPosition) const;
    double penScale() const;

    void openTextBox(QPointF boxPosition);
    void textChanged();
    void drawTextBox();

    void setUpLens();
    void updateLensSource();
    void lensDown(Qt::MouseButton button, QPointF position);
    void lensMove(Qt::MouseButtons buttons, QPointF position);

    Workstation& workstation_;
    Links links_;
    std::unique_ptr<VideoControl> video_;
    std::unique_ptr<Module_W_IC> cameraModule_;
    UndoStack undo_;
    CaptureSlots slots_;
    DrawingSettings settings_;
    ToolMenu toolMenu_{settings_};
    DrawingStroke stroke_;

    int workMode_ = CaptureMode;
    bool firstActivate_ = true;
    QString captionHead_;

    std::array<PictureBox*, 21> holders_{};
    PictureBox* lens_ = nullptr;
    RubberShapeOverlay* overlay_ = nullptr;
    PictureMeasureTool* largeMeasure_ = nullptr;
    LiveVideoView* videoView_ = nullptr;
    QLineEdit* textBox_ = nullptr;
    std::array<QToolButton*, 13> buttons_{};
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QLabel* busyPanel_ = nullptr;
    QLabel* importBanner_ = nullptr;
    ImportFolderWatch* importWatch_ = nullptr;
    QMenu* menuMode_ = nullptr;
    QMenu* eventMenu_ = nullptr;
    std::array<QAction*, 3> modeActions_{};
    std::array<QAction*, 8> toolActions_{};
    std::array<QAction*, 3> boardSetActions_{};
    std::array<QAction*, 10> colourActions_{};
    std::array<QAction*, 3> widthActions_{};
    std::array<QAction*, 6> zoomActions_{};
    QAction* orbScanAction_ = nullptr;
    QAction* patientPhotoAction_ = nullptr;

    QSet<int> captureKeysDown_; // capture keys pressed while this window had the keyboard
    PictureBatchLoad* slotLoad_ = nullptr;
    QList<int> slotLoadSlots_; // the slot of each file of the running load
    QList<ViewRecipe> slotLoadRecipes_; // and its recipe in force
    QStringList slotLoadOriginals_;     // and its kept original, if any
    QList<ViewRecipe> slotRecipes(const QStringList& files);
    Picture withSlotRecipe(int index, Picture picture);

    QPointF lensDrag_;
    QPointF lensSize_;
    QRectF lensSource_; // in large-view pixels
    int viewFactor_ = 150;
};

} // namespace ortivue
