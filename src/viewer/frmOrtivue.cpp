/*
 * Main board window: it builds the slot boxes, the panel, the category and row buttons and the
 * effects menu, then hands the slot rules to BoardSlots through the Holders adapter, which maps
 * slot numbers onto PictureBoxes and name labels. Button clicks go through OrtivueCom_Click to the
 * optional Links callbacks, and updateLinkedButtons disables the buttons whose link is unset.
 * Workstation picture changes refresh the file list and mark replaced slots. Closing asks
 * mayEndProgram first, then calls endProgram or quits the application.
 */
#include "viewer/frmOrtivue.h"
#include "teeth/HolderTeeth.h"
#include "viewer/frmOrtivueLayout.h"

#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"
#include "widgets/WindowShot.h"
#include "workstation/RegisterChanges.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>

namespace ortivue {

using namespace board_layout;

namespace {

// Indexed by Button: the 13 captions follow the enum's order, and buildButtons reads ButtonCount
// of them, so the two must change together.
const char* const kCaptions[] = {
    "타이틀 불러오기",    "자동 슬라이드 쇼",   "현재 타이틀 저장", "사진 화일명 표시",    "선택된 사진 효과 주기",
    "선택된 사진 지우기", "1화면 켑쳐",         "1화면 스켄",       "챠트번호로 불러오기", "검색(챠트별,이름별)",
    "화면내 사진 인쇄",   "기본 화면으로 가기", "종료(Exit)",
};

} // namespace

// The slot boxes as the board's rules see them.
class frmOrtivue::Holders : public SlotHolders {
public:
    // Holders is owned by the board through holders_ and only forwards to the board's widgets.
    explicit Holders(frmOrtivue& board)
        : board_(board)
    {
    }
    // Slot 0 goes through Capture_Lead, so asking for its picture builds the search panel.
    Picture picture(int slot) const override { return board_.Capture_Lead(slot)->picture(); }
    void setPicture(int slot, const Picture& picture) override
    {
        // Unlike showArriving, this shows the teeth for the one box at once.
        board_.Capture_Lead(slot)->setPicture(picture);
        if (QLabel* label = board_.nameLabel(slot))
            label->hide();
        showHoldersTeeth(board_.workstation_, {board_.Capture_Lead(slot)});
    }
    void showArriving(int slot, const Picture& picture) override
    {
        PictureBox* box = board_.Capture_Lead(slot);
        box->setPicture(picture);
        if (QLabel* label = board_.nameLabel(slot))
            label->hide();
        // Recorded so that setPictures does not set this slot's picture a second time.
        arrived_.insert(slot);
        lastArrived_ = box;
    }
    void paintArrived() override
    {
        // A repaint paints every holder waiting for its paint, not only this one.
        if (lastArrived_)
            lastArrived_->repaint();
        // Cleared, so a second call without a new arrival paints nothing.
        lastArrived_ = nullptr;
    }
    void setPictures(const QList<QPair<int, Picture>>& placed) override
    {
        QList<PictureBox*> boxes;
        for (const auto& [slot, picture] : placed) {
            // Slots already shown by showArriving keep their picture, but their labels are still
            // hidden.
            if (!arrived_.contains(slot))
                board_.Capture_Lead(slot)->setPicture(picture);
            if (QLabel* label = board_.nameLabel(slot))
                label->hide();
            // Boxes are gathered only once each, so the teeth are shown once for every box placed.
            if (!boxes.contains(board_.Capture_Lead(slot)))
                boxes << board_.Capture_Lead(slot);
        }
        // Cleared, so the next load starts without slots marked as arrived.
        arrived_.clear();
        showHoldersTeeth(board_.workstation_, boxes);
    }
    void setHighlight(int slot, bool on) override { board_.Capture_Lead(slot)->setSelected(on); }

private:
    frmOrtivue& board_;
    QSet<int> arrived_; // shown already by the load under way
    PictureBox* lastArrived_ = nullptr;
};

frmOrtivue::frmOrtivue(Workstation& workstation, Links links, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , workstation_(workstation)
    , links_(std::move(links))
    , holders_(std::make_unique<Holders>(*this))
{
    setObjectName(QStringLiteral("frmOrtivue"));
    setWindowTitle(workstation_.Setup(6));
    QPalette shadow = palette();
    // The window background takes the palette's Dark colour.
    shadow.setColor(QPalette::Window, palette().color(QPalette::Dark));
    setPalette(shadow);
    setAutoFillBackground(true);
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));

    buildSlots(); // before anything that can touch a slot
    // The rules take *holders_; holders_ is declared before rules_, so it is destroyed after the
    // rules that use it.
    rules_ = std::make_unique<BoardSlots>(workstation_, *holders_);
    // The view size is in device pixels: a device pixel ratio of 2 doubles the slot's pixel size.
    rules_->setSlotViewSize(twipsRect(0, 0, kSlotWidth, kSlotHeight).size() * devicePixelRatioF());
    // The box size and pixel ratio are captured by value when the board is built.
    rules_->setFittedViewSize([box = twipsRect(0, 0, kSlotWidth, kSlotHeight).size(), ratio = devicePixelRatioF()](
                                  QSize picture) {
        return PictureBox::wholeViewDeviceSize(picture, box, FitMode::KeepAspect, ratio);
    });
    // The link is checked on each call, so an unset link simply ignores the deselection.
    rules_->captureDeselected = [this](int slot) {
        if (links_.captureDeselected)
            links_.captureDeselected(slot);
    };
    rules_->bookmarkDeselected = [this](int picture) {
        if (links_.bookmarkDeselected)
            links_.bookmarkDeselected(picture);
    };
    buildPanel();
    buildButtons();
    // Pictures filed, replaced or deleted here or at another workstation show at once.
    connect(&workstation_.registerChanges(), &RegisterChanges::picturesChanged, this, [this] {
        // Only a list that was filled has rows to refresh; the slots are checked in any case.
        if (listFilled_)
            refreshFileList();
        markReplacedSlots();
    });
    buildEventMenu();
    updateLinkedButtons();

    SSPanel2_ = new QLabel(QStringLiteral("미리보기 작성중 ......"), this);
    SSPanel2_->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2_->setAlignment(Qt::AlignCenter);
    SSPanel2_->setFrameShape(QFrame::Panel);
    SSPanel2_->setAutoFillBackground(true);
    SSPanel2_->setGeometry(twipsRect(4500, 3600, 4500, 900));
    SSPanel2_->hide();

    placeOnScreen();
    // The about panel follows the board onto the screen: built and shown before it, the panel
    // kept the board's first paint waiting. A board left before then is not greeted; one that
    // is not shown at once is greeted at once, as before.
    if (links_.showIntro)
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) {
                links_.showIntro();
                return;
            }
            whenExposed(this, [this] {
                if (isVisible())
                    links_.showIntro();
            });
        });
}

frmOrtivue::~frmOrtivue() = default;

void frmOrtivue::placeOnScreen()
{
    // Falls back to the primary screen; with no screen at all the board is not moved.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (area.width() > width())
        move(area.x() + (area.width() - width()) / 2, area.y() + qMax(0, (area.height() - height()) / 2));
    else
        move(twipsToPixels(-30), twipsToPixels(-30));
}

void frmOrtivue::buildPanel()
{
    OrtivuePanel_ = new QLabel(QStringLiteral("Ortivue"), this);
    OrtivuePanel_->setObjectName(QStringLiteral("OrtivuePanel"));
    OrtivuePanel_->setGeometry(twipsRect(0, 0, 2235, 765));
    OrtivuePanel_->setAlignment(Qt::AlignCenter);
    OrtivuePanel_->setFrameShape(QFrame::Panel);
    OrtivuePanel_->setFrameShadow(QFrame::Raised);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(18);
    font.setBold(true);
    OrtivuePanel_->setFont(font);
    Skin_Load(OrtivuePanel_, workstation_.dataDir(), QStringLiteral("켑쳐_Head"));
    // The filter turns a press on the panel into OrtivuePanel_Click.
    OrtivuePanel_->installEventFilter(this);
}

void frmOrtivue::buildButtons()
{
    for (int index = 0; index < ButtonCount; ++index) {
        auto* button = new QPushButton(QString::fromUtf8(kCaptions[index]), this);
        button->setObjectName(QStringLiteral("OrtivueCom_%1").arg(index));
        // Buttons stack kButtonHeight apart from kButtonsTop, e.g. button 2 starts at kButtonsTop
        // + 2 × kButtonHeight; only Exit is 885 twips tall.
        const int height = index == Exit ? 885 : kButtonHeight;
        button->setGeometry(twipsRect(0, kButtonsTop + kButtonHeight * index, 2205, height));
        connect(button, &QPushButton::clicked, this, [this, index] { OrtivueCom_Click(index); });
        OrtivueCom_[static_cast<size_t>(index)] = button;
    }
    for (int row = 0; row < BoardSlots::kRows; ++row) {
        auto* button = new QPushButton(QStringLiteral("▶"), this);
        button->setObjectName(QStringLiteral("SelectCom_%1").arg(row));
        // One select button per row, placed at that row's kRowY.
        button->setGeometry(twipsRect(2250, kRowY[row], 495, 615));
        connect(button, &QPushButton::clicked, this, [this, row] { SelectCom_Click(row); });
        SelectCom_[static_cast<size_t>(row)] = button;
    }
}

void frmOrtivue::updateLinkedButtons()
{
    // Both capture buttons depend on showCapture, so both are disabled together.
    const std::pair<Button, bool> linked[] = {
        {LoadTitle, bool(links_.showTitleLibrary)},   {SaveTitle, bool(links_.showTitleSave)},
        {OneScreenCapture, bool(links_.showCapture)}, {OneScreenScan, bool(links_.showCapture)},
        {SearchVisit, bool(links_.showVisitPicker)},  {Print, bool(links_.printPreview)},
        {MainScreen, bool(links_.showMain)},
    };
    for (const auto& [button, on] : linked)
        OrtivueCom(button)->setEnabled(on);
    // changeFolder_ stays null until the search panel is built, and is skipped until then.
    if (changeFolder_)
        changeFolder_->setEnabled(bool(links_.chooseTitleFolder));
}

void frmOrtivue::OrtivueCom_Click(int index)
{
    switch (index) {
    case LoadTitle:
        // Call_Mode is set to 0 even when the link is unset.
        workstation_.program.Call_Mode = 0;
        if (links_.showTitleLibrary)
            links_.showTitleLibrary();
        break;
    case Slideshow:
        runSlideshow();
        break;
    case SaveTitle:
        if (links_.showTitleSave)
            links_.showTitleSave();
        break;
    case ShowNames:
        showNames();
        break;
    case Effects: {
        QPushButton* button = OrtivueCom(Effects);
        // The menu opens at the button's top-right corner.
        EventMenu_->popup(button->mapToGlobal(QPoint(button->width(), 0)));
        break;
    }
    case RemoveSelected:
        rules_->removeSelected();
        break;
    case OneScreenCapture:
        if (!links_.showCapture)
            break;
        // The board is hidden and events run before showCapture is called, so it is off screen
        // before the capture window opens.
        hide();
        letEventsRun();
        workstation_.globals.Open_Mode = 0;
        links_.showCapture();
        letEventsRun();
        break;
    case OneScreenScan:
        if (!links_.showCapture)
            break;
        // A scan empties the board first and opens the capture window with Open_Mode 1 before
        // hiding the board.
        emptyBoard();
        workstation_.globals.Open_Mode = 1;
        links_.showCapture();
        hide();
        break;
    case LoadByChart:
        openSearchPanel(true);
        break;
    case SearchVisit:
        workstation_.program.Call_Mode = 0;
        if (links_.showVisitPicker)
            links_.showVisitPicker();
        break;
    case Print:
        runPrint();
        break;
    case MainScreen:
        if (!links_.showMain)
            break;
        // Going to the main screen empties the board before hiding it.
        emptyBoard();
        hide();
        links_.showMain();
        break;
    case Exit:
        close();
        break;
    default:
        break;
    }
}

void frmOrtivue::showEvent(QShowEvent* event)
{
    // Another window may have pushed one of these selections out while the board was hidden.
    rules_->showHighlights();
    QWidget::showEvent(event);
}

void frmOrtivue::closeEvent(QCloseEvent* event)
{
    // Another window may hold work that ending the program would lose: it has its say first.
    if (links_.mayEndProgram && !links_.mayEndProgram()) {
        // Ignoring the event keeps the board open and the program running.
        event->ignore();
        return;
    }
    event->accept();
    if (links_.endProgram)
        links_.endProgram();
    else
        QCoreApplication::quit();
}

bool frmOrtivue::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OrtivuePanel_ && event->type() == QEvent::MouseButtonPress) {
        OrtivuePanel_Click();
        // Returning true keeps the press from reaching the panel.
        return true;
    }
    // As in the title window, selecting all is deferred until after the focus change; MaskEdBox1_
    // is null until the search panel is built.
    if (watched == MaskEdBox1_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, MaskEdBox1_, &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

} // namespace ortivue
