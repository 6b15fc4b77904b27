#pragma once

#include "viewer/BoardPrintGrid.h"
#include "viewer/BoardSlots.h"
#include "viewer/TitleFileList.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace ortivue {

class PictureBox;
class Workstation;

// The comparison board, the home window: twenty picture slots filled from the title
// folder, compared, rearranged by dragging, given effects, saved back, shown enlarged or
// as a slideshow, and printed; its category buttons lead to the other windows. The rules
// are BoardSlots and TitleFileList; this window only shows them and forwards the mouse.
class frmOrtivue : public QWidget {
    Q_OBJECT
public:
    // The other windows, reached only through these links; a button whose link is unset
    // stays disabled until its window is part of the program.
    struct Links {
        std::function<void()> showTitleLibrary;                         // button 0; Call_Mode is 0
        std::function<void()> showTitleSave;                            // button 2
        std::function<void()> showCapture;                              // buttons 6 and 7; reads Open_Mode
        std::function<void()> showVisitPicker;                          // button 9; Call_Mode is 0
        std::function<void(const QList<BoardPrintCell>&)> printPreview; // button 10, modal
        std::function<void()> showMain;                                 // button 11
        std::function<void()> showIntro;                                // at load
        std::function<void()> chooseTitleFolder;                        // "경로 변경", modal; changes Title_Path
        std::function<void()> endProgram;                      // unloading the board; unset: quit the application
        std::function<bool()> mayEndProgram;                   // asked first; false keeps the program running
        std::function<void(const QList<Picture>&)> showViewer; // modal, layout mode
        std::function<QList<Picture>()> selectedBookmarkPictures;
        std::function<void(bool visible)> showBookmarks;
        std::function<void()> closeBookmarks;
        std::function<void(int captureSlot)> captureDeselected;
        std::function<void(int bookmarkPicture)> bookmarkDeselected;
        // The history window of a picture file of a patient; unset leaves its menu entry off.
        std::function<void(const QString& chartNo, const QString& picturePath)> showPictureHistory;
        std::function<void(const QString& chartNo)> showPriorStudies; // "이전 검사 불러오기"
        // Picture files for the bookmark window: a search by tooth that the board cannot hold.
        std::function<void(const QStringList& paths)> showInBookmarks;
    };

    enum Button {
        LoadTitle,
        Slideshow,
        SaveTitle,
        ShowNames,
        Effects,
        RemoveSelected,
        OneScreenCapture,
        OneScreenScan,
        LoadByChart,
        SearchVisit,
        Print,
        MainScreen,
        Exit,
        ButtonCount
    };

    frmOrtivue(Workstation& workstation, Links links, QWidget* parent = nullptr);
    ~frmOrtivue() override;

    BoardSlots& rules() { return *rules_; }
    // Slot 0 is the search panel's preview: asking for it builds the panel.
    PictureBox* Capture_Lead(int slot)
    {
        if (slot == 0)
            searchPanel();
        return Capture_Lead_.at(static_cast<size_t>(slot));
    }
    QPushButton* OrtivueCom(int index) const { return OrtivueCom_.at(static_cast<size_t>(index)); }
    QPushButton* SelectCom(int row) const { return SelectCom_.at(static_cast<size_t>(row)); }
    QLabel* OrtivuePanel() const { return OrtivuePanel_; }
    QFrame* SSPanel1() { return searchPanel(); }
    QLabel* SSPanel2() const { return SSPanel2_; }
    QLineEdit* MaskEdBox1() { return searchPanel(), MaskEdBox1_; }
    QTableWidget* vaSpread3() { return searchPanel(), vaSpread3_; }
    QPushButton* nameIndexButton() { return searchPanel(), nameIndex_; }
    QPushButton* deleteButton() { return searchPanel(), delete_; }
    QPushButton* changeFolderButton() { return searchPanel(), changeFolder_; }
    QMenu* EventMenu() const { return EventMenu_; }
    QLabel* nameLabel(int slot) const { return nameLabels_.at(static_cast<size_t>(slot)); }
    const TitleFileList& fileList() const { return files_; }
    bool searchPanelOpen() const { return panelOpen_; }
    bool doubleClickLoading() const { return doubleClickLoading_; }

    // Places the board at load: centred on a screen wider than the window, else at (-30, -30).
    void placeOnScreen();

    void OrtivueCom_Click(int index);
    void SelectCom_Click(int row);
    void OrtivuePanel_Click();
    void openSearchPanel(bool doubleClickLoading);
    void closeSearchPanel();
    void fillFileList();
    // Fills the list again after a change of the folder's files, keeping the row of the file
    // that was active.
    void refreshFileList();
    // Marks the slots whose file was replaced or removed since its picture was placed here,
    // so an old picture is never taken for the file's present one.
    void markReplacedSlots();
    void setActiveRow(int row);
    int activeRow() const;
    // Double-click on the file list: the active row's chart number into the empty slots.
    void loadChartRun();
    void deleteActiveFile();
    void searchTyped();
    void applyEffect(BoardSlots::Effect effect);
    void saveSelected();
    // The history window of the first selected picture.
    void showSelectedHistory();
    // The earlier studies of the first selected picture's patient, or of a typed chart number.
    void showPriorStudies();
    // The panel "조정" on the selected pictures.
    void adjustSelected();
    // Empties every slot and closes the bookmark window.
    void emptyBoard();
    // A title's pictures from the title folder replace what the slots hold; names left when
    // every slot is filled are passed over.
    void loadTitlePictures(const QStringList& names);
    // "치아별 검색" for the chart number typed in the search panel (else the capture window's
    // patient): the tooth chart, then the pictures found. Gives back how many were shown.
    void chooseTeethAndSearch();
    int searchByTooth(const QList<int>& teeth);
    QPushButton* toothSearchButton() { return searchPanel(), toothSearch_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Holders;

    void buildPanel();
    void buildButtons();
    void buildSlots();
    // The search panel is hidden until the user opens it, so it is built then: the
    // board's first paint does not wait for its list and buttons.
    QFrame* searchPanel();
    void buildSearchPanel();
    void buildToothSearch();
    QString toothSearchPatient() const;
    void buildEventMenu();
    void updateLinkedButtons();

    void slotPressed(int slot, Qt::MouseButton button);
    void slotReleased(int slot, Qt::MouseButton button, QPointF position);
    int slotAt(QPoint globalPosition) const;
    void placeActiveFile(int slot);
    void showPreview(int row);
    void handOverToViewer(const QList<Picture>& pictures, const QStringList& files);
    void showNames();
    // The question of the slideshow and the print: the slots to take, or nothing.
    std::optional<QList<int>> chooseSlots(const QString& title);
    void runSlideshow();
    void runPrint();
    void changeTitleFolder();

    Workstation& workstation_;
    Links links_;
    std::unique_ptr<Holders> holders_;
    std::unique_ptr<BoardSlots> rules_;
    TitleFileList files_;

    QLabel* OrtivuePanel_ = nullptr;
    std::array<QPushButton*, ButtonCount> OrtivueCom_{};
    std::array<PictureBox*, BoardSlots::kLast + 1> Capture_Lead_{};
    std::array<QLabel*, BoardSlots::kLast + 1> nameLabels_{};
    std::array<QPushButton*, BoardSlots::kRows> SelectCom_{};
    QFrame* SSPanel1_ = nullptr;
    QLabel* SSPanel2_ = nullptr;
    QLineEdit* MaskEdBox1_ = nullptr;
    QTableWidget* vaSpread3_ = nullptr;
    QPushButton* nameIndex_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* changeFolder_ = nullptr;
    QPushButton* toothSearch_ = nullptr;
    QMenu* EventMenu_ = nullptr;

    bool panelOpen_ = false;
    bool listFilled_ = false;
    bool doubleClickLoading_ = false;
    int dragFrom_ = 0; // the slot a left press started on while the slots are draggable
};

} // namespace ortivue
