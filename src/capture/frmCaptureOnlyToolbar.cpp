/*
 * Builds the capture window's toolbar buttons, option buttons, busy panel and popup menus, and
 * routes their clicks. Button places are in twips and converted to pixels, and each button's enum
 * index picks both its entry in kToolbar and its picture in kButtonPictures. The popup's modes,
 * tools, widths, zoom factors, colours and boards are exclusive groups; each handler checks its
 * own entry again and updates settings_ or the camera. CaptureCom_Click handles every toolbar
 * button as well as the capture keys. It calls the window's links only when they are set, and
 * afterwards gives focus to whichever view is shown. Mode changes go through MenuModeSel_Click,
 * which decides whether live video or the large view is in front.
 */
#include "capture/frmCaptureOnly.h"
#include "viewer/PictureMeasureTool.h"

#include "camera/LiveVideoView.h"
#include "camera/Module_W_IC.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureEffects.h"
#include "viewer/BookmarksAside.h"
#include "widgets/GreyedIcon.h"
#include "widgets/PictureBox.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"
#include "workstation/Workstation.h"

#include <QActionGroup>
#include <QFontDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <functional>

namespace ortivue {

namespace {

// Where one toolbar button sits, in twips, with its tooltip; index is the button's enum value.
struct ToolbarPlace {
    int index;
    QRect twips;
    const char* tooltip;
};

// Three panels across the top (0, 3540, 5640) and one button at the end of the bottom strip.
const ToolbarPlace kToolbar[] = {
    {frmCaptureOnly::Close, {60, 60, 525, 645}, "기본 화면으로 돌아가기"},
    {frmCaptureOnly::TitleLibrary, {630, 60, 525, 645}, "타이틀 목록에서 비교 그림 불러오기"},
    {frmCaptureOnly::Bookmark, {1200, 60, 525, 645}, "환자이름으로 색인하여 BookMark로 표시"},
    {frmCaptureOnly::AddBookmarks, {1770, 60, 525, 645}, "추가하기"},
    {frmCaptureOnly::Print, {2340, 60, 525, 645}, "프린터 출력"},
    {frmCaptureOnly::Save, {2910, 60, 585, 645}, "켑쳐된 그림 저장하기"},
    {frmCaptureOnly::CaptureButton, {3540 + 1035, 60, 1020, 645}, "동화상 또는 스케닝에서 켑쳐하기"},
    {frmCaptureOnly::Effects, {5640 + 60, 60, 585, 645}, "사진 효과 주기"},
    {frmCaptureOnly::Delete, {5640 + 660, 60, 585, 645}, "선택된 그림화일 및 데이타베이스 까지 지우기 "},
    {frmCaptureOnly::FolderDialog, {5640 + 1260, 60, 585, 645}, "CD 또는 다른 디렉토리에서 읽어오기"},
    {frmCaptureOnly::Report, {5640 + 1860, 60, 615, 645}, "소견서 출력화면 보기"},
    {frmCaptureOnly::Extra, {11520, 7950, 465, 705}, "추가기능(모드, 폰트, 선그리기, 문자쓰기 등)"},
};

// Indexed by button enum value, so it needs an entry for every index kToolbar uses; SP_CustomBase
// marks a button that gets no picture.
const QStyle::StandardPixmap kButtonPictures[13] = {
    QStyle::SP_FileDialogContentsView,
    QStyle::SP_FileDialogDetailedView,
    QStyle::SP_DialogSaveButton,
    QStyle::SP_DirIcon,
    QStyle::SP_CustomBase,
    QStyle::SP_TrashIcon,
    QStyle::SP_DriveCDIcon,
    QStyle::SP_MediaPlay,
    QStyle::SP_ArrowBack,
    QStyle::SP_FileDialogNewFolder,
    QStyle::SP_FileIcon,
    QStyle::SP_DesktopIcon,
    QStyle::SP_TitleBarMenuButton,
};

// One checkable entry per caption in an exclusive group, the first one checked: the
// popup's modes, tools, widths, zoom factors and colours all choose one of several.
template <std::size_t N>
void addChoiceEntries(QObject* owner, QMenu* menu, const QStringList& captions, std::array<QAction*, N>& actions,
                      const std::function<void(int)>& choose)
{
    // The group is owned by owner, and being exclusive, a click unchecks the entry checked before.
    auto* group = new QActionGroup(owner);
    group->setExclusive(true);
    for (int i = 0; i < int(N); ++i) {
        // captions.value(i) gives an empty caption when the list is shorter than N; each entry
        // calls choose with its own index.
        actions[i] = menu->addAction(captions.value(i), owner, [choose, i] { choose(i); });
        actions[i]->setCheckable(true);
        group->addAction(actions[i]);
    }
    // The first entry starts checked, whatever the current setting is.
    actions[0]->setChecked(true);
}

// Room kept free on each side of a button's caption.
constexpr int kCaptionMargin = 4;

} // namespace

void frmCaptureOnly::buildToolbar()
{
    // Panels are lowered so that the buttons placed over them stay on top.
    const QRect panels[] = {{0, 0, 3555, 765}, {3540, 0, 2115, 765}, {5640, 0, 2535, 765}};
    for (const QRect& panel : panels) {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setGeometry(twipsRect(panel));
        frame->lower();
    }
    for (const ToolbarPlace& place : kToolbar) {
        auto* button = new QToolButton(this);
        // Named by index, as CaptureCom0, CaptureCom1 and so on.
        button->setObjectName(QStringLiteral("CaptureCom%1").arg(place.index));
        button->setGeometry(twipsRect(place.twips));
        button->setToolTip(QString::fromUtf8(place.tooltip));
        // The style's one picture of each, not its icon: an icon reads every size the style
        // ships (three or four pictures each) when made, on the way to the first window.
        if (kButtonPictures[place.index] != QStyle::SP_CustomBase)
            button->setIcon(withGreyedDisabledState(QIcon(style()->standardPixmap(kButtonPictures[place.index])),
                                                    button->iconSize(), palette().color(QPalette::Button)));
        // Each click passes the button's index to CaptureCom_Click, the same entry point the
        // capture keys use.
        const int index = place.index;
        connect(button, &QToolButton::clicked, this, [this, index] { CaptureCom_Click(index); });
        // buttons_ is indexed by enum value, so later code reaches any button by its name.
        buttons_[place.index] = button;
    }
    buttons_[Bookmark]->setText(QStringLiteral("BM"));
    QToolButton* capture = buttons_[CaptureButton];
    capture->setText(QStringLiteral("Foot   Pedal"));
    capture->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The caption is wider than the button in the default font: a smaller one shows it whole.
    shrinkFontToFit(capture, capture->text(), capture->width() - 2 * kCaptionMargin);

    // Option 1 starts checked, so a press takes one shot until option 2 is chosen; Capture_Play
    // reads only option2_.
    option1_ = new QRadioButton(QStringLiteral("선택"), this);
    option1_->setGeometry(twipsRect(3600, 90, 960, 285));
    option1_->setChecked(true);
    option2_ = new QRadioButton(QStringLiteral("연속"), this);
    option2_->setGeometry(twipsRect(3600, 405, 960, 285));

    busyPanel_ = new QLabel(this);
    busyPanel_->setObjectName(QStringLiteral("SSPanel5"));
    busyPanel_->setGeometry(twipsRect(2790, 3900, 4005, 615));
    busyPanel_->setFrameShape(QFrame::Panel);
    busyPanel_->setFrameShadow(QFrame::Raised);
    busyPanel_->setAlignment(Qt::AlignCenter);
    busyPanel_->setAutoFillBackground(true);
    busyPanel_->hide();
}

void frmCaptureOnly::buildMenus()
{
    eventMenu_ = new QMenu(QStringLiteral("효과주기"), this);
    // The caption order must follow the Effect enum, because entry i applies Effect(i).
    const char* effectCaptions[] = {"상하뒤집기", "좌우뒤집기", "흑백으로", "네거티브", "선명하게", "엠보싱"};
    for (int i = 0; i < 6; ++i)
        eventMenu_->addAction(QString::fromUtf8(effectCaptions[i]), this, [this, i] { applyEffect(Effect(i)); });

    menuMode_ = new QMenu(QStringLiteral("모드선택"), this);
    // Entry i calls MenuModeSel_Click(i), so the order must follow the mode values it switches on:
    // capture, scan, edit.
    addChoiceEntries(this, menuMode_,
                     {QStringLiteral("켑쳐 모드"), QStringLiteral("스켄 모드"), QStringLiteral("수정 모드")},
                     modeActions_, [this](int i) { MenuModeSel_Click(i); });
    menuMode_->addSeparator();

    addChoiceEntries(this, menuMode_, ToolMenu::captions(), toolActions_, [this](int i) { MenuPointSel_Click(i); });
    menuMode_->addSeparator();
    menuMode_->addAction(QStringLiteral("그린것 취소"), this, &frmCaptureOnly::MenuUndo_Click);

    addChoiceEntries(this, menuMode_->addMenu(QStringLiteral("선    굵기")), DrawingSettings::lineWidthCaptions(),
                     widthActions_, [this](int i) { MenuLineWidthSel_Click(i); });
    addChoiceEntries(this, menuMode_->addMenu(QStringLiteral("확대 비율")), DrawingSettings::zoomCaptions(),
                     zoomActions_, [this](int i) { MenuZoomPerSel_Click(i); });

    QMenu* fontMenu = menuMode_->addMenu(QStringLiteral("글자 크기"));
    // Six disabled entries only display the current font, and showFontInfo refills them from
    // settings_.
    std::array<QAction*, 6> fontInfo{};
    for (QAction*& entry : fontInfo) {
        entry = fontMenu->addAction(QString());
        entry->setEnabled(false);
    }
    // The six action pointers are captured by value, so the lambda stays usable after this
    // function returns; fontInformation must return at least six captions.
    const auto showFontInfo = [this, fontInfo] {
        const QStringList captions = settings_.fontInformation();
        for (int i = 0; i < 6; ++i)
            fontInfo[i]->setText(captions[i]);
    };
    showFontInfo();
    fontMenu->addSeparator();
    // The dialog starts from the current settings. A cancel keeps them, and the info entries are
    // refilled either way.
    fontMenu->addAction(QStringLiteral("폰트설정"), this, [this, showFontInfo] {
        QFont font(settings_.Font_Name);
        font.setPointSizeF(settings_.Font_Size);
        font.setBold(settings_.Font_Bold);
        font.setItalic(settings_.Font_Italic);
        font.setStrikeOut(settings_.Font_Strike);
        font.setUnderline(settings_.Font_Under);
        bool accepted = false;
        const QFont chosen = QFontDialog::getFont(&accepted, font, this);
        if (accepted) {
            settings_.Font_Name = chosen.family();
            settings_.Font_Size = float(chosen.pointSizeF());
            settings_.Font_Bold = chosen.bold();
            settings_.Font_Italic = chosen.italic();
            settings_.Font_Strike = chosen.strikeOut();
            settings_.Font_Under = chosen.underline();
        }
        showFontInfo();
    });

    QMenu* colourMenu = menuMode_->addMenu(QStringLiteral("색    상"));
    QStringList colourCaptions;
    for (const auto& colour : DrawingSettings::colours())
        colourCaptions << QString::fromUtf8(colour.caption);
    addChoiceEntries(this, colourMenu, colourCaptions, colourActions_, [this](int i) { MenuColorSel_Click(i); });
    menuMode_->addSeparator();

    patientPhotoAction_ = menuMode_->addAction(QStringLiteral("환자사진 만들기"), this, [this] {
        if (links_.makePatientPhoto)
            links_.makePatientPhoto();
    });
    orbScanAction_ =
        menuMode_->addAction(QStringLiteral("ORBScan 가져오기"), this, &frmCaptureOnly::Menu_ORBScan_Click);
    menuMode_->addAction(QStringLiteral("DICOM 열기"), this, &frmCaptureOnly::Menu_DicomOpen_Click);
    menuMode_->addAction(QStringLiteral("DICOM 전송"), this, &frmCaptureOnly::Menu_DicomSend_Click);
    // Greyed when no history link is set at build time; updateLinkedButtons does not change it
    // later.
    menuMode_->addAction(QStringLiteral("그림 이력"), this, &frmCaptureOnly::Menu_History_Click)
        ->setEnabled(bool(links_.showPictureHistory));
    menuMode_->addAction(QStringLiteral("치아 지정"), this, &frmCaptureOnly::Menu_Teeth_Click);
    menuMode_->addAction(QStringLiteral("장치 기본 보정"), this, &frmCaptureOnly::Menu_DeviceCalibration_Click);
    menuMode_->addAction(QStringLiteral("조정"), this, &frmCaptureOnly::Menu_Adjust_Click)
        ->setObjectName(QStringLiteral("MenuAdjust"));
    menuMode_->addSeparator();

    // Entry i loads property set i and restarts live video.
    addChoiceEntries(this, menuMode_,
                     {QStringLiteral("영상설정(0)"), QStringLiteral("영상설정(1)"), QStringLiteral("영상설정(2)")},
                     boardSetActions_, [this](int i) { Menu_BoardSet_Click(i); });
}

void frmCaptureOnly::updateLinkedButtons()
{
    // Each button is enabled only while its link is set, matching the null checks in
    // CaptureCom_Click.
    buttons_[TitleLibrary]->setEnabled(bool(links_.showTitleLibrary));
    buttons_[Bookmark]->setEnabled(bool(links_.showVisitPicker));
    buttons_[AddBookmarks]->setEnabled(bool(links_.addToBookmarks));
    buttons_[Print]->setEnabled(bool(links_.printSelection));
    buttons_[Save]->setEnabled(bool(links_.showSaveDialog));
    buttons_[FolderDialog]->setEnabled(bool(links_.showFolderDialog));
    buttons_[Report]->setEnabled(bool(links_.showReport));
    patientPhotoAction_->setEnabled(bool(links_.makePatientPhoto));
}

// ---- modes and boards ----

void frmCaptureOnly::Capture_Mode_Action()
{
    // Puts live video in front, sets Live_On and turns zoom off, because the lens and the rubber
    // band belong to the large view.
    holders_[0]->hide();
    videoView_->show();
    videoView_->raise();
    workstation_.captureOptions.Live_On = kTrue;
    switchZoomOff();
}

void frmCaptureOnly::Menu_BoardSet_Click(int number)
{
    // Checked again here, so a call that does not come from the menu still moves the check mark.
    boardSetActions_[number]->setChecked(true);
    cameraModule_->LoadPropertyIni(*video_, qint16(number));
    liveStart();
}

void frmCaptureOnly::MenuModeSel_Click(int mode)
{
    modeActions_[mode]->setChecked(true);
    workMode_ = mode;
    // Measuring is available only in edit mode.
    largeMeasure_->setAvailable(mode == EditMode);
    const bool liveOn = workstation_.captureOptions.Live_On != 0;
    switch (mode) {
    case CaptureMode:
        holders_[0]->setDragEnabled(false);
        // With Live_On already set the video is simply raised; otherwise Capture_Mode_Action shows
        // it and sets Live_On.
        if (liveOn)
            bringVideoToFront(true);
        else
            Capture_Mode_Action();
        break;
    case ScanMode:
        holders_[0]->setDragEnabled(false);
        if (liveOn)
            bringVideoToFront(false);
        // Choosing scan mode scans at once.
        Scan_Play();
        break;
    case EditMode:
        if (liveOn)
            bringVideoToFront(false);
        // Edit mode reapplies the checked tool, so the large view gets the drag, pointer and lens
        // that tool needs.
        applyToolChange(toolMenu_.reapply(workMode_));
        break;
    }
}

void frmCaptureOnly::focusAfterButton()
{
    // Focus goes to whichever view is shown, taking it off the clicked button.
    if (videoView_->isVisible())
        videoView_->setFocus();
    else
        holders_[0]->setFocus();
}

void frmCaptureOnly::CaptureCom_Click(int index)
{
    ProgramState& program = workstation_.program;
    switch (index) {
    case Close:
        close(); // clears Live_On when the window goes; a refused close leaves it running
        return;
    case TitleLibrary:
        program.Call_Mode = 9;
        if (links_.showTitleLibrary)
            links_.showTitleLibrary();
        break;
    case Bookmark:
        // Bookmark clears the program state before setting Call_Mode; TitleLibrary only sets it.
        workstation_.Pgm_Clear();
        program.Call_Mode = 9;
        if (links_.showVisitPicker)
            links_.showVisitPicker();
        break;
    case AddBookmarks:
        if (links_.addToBookmarks)
            links_.addToBookmarks();
        break;
    case Print:
        if (links_.printSelection)
            links_.printSelection();
        break;
    case Save:
        if (links_.showSaveDialog)
            links_.showSaveDialog();
        break;
    case CaptureButton:
        // In capture mode a press captures only while the video view is visible, and otherwise
        // switches to capture mode first. In scan mode each press scans again. In edit mode a
        // press leaves edit mode, for scan or capture depending on Open_Mode.
        if (workMode_ == CaptureMode) {
            if (videoView_->isVisible())
                Capture_Play();
            else
                MenuModeSel_Click(CaptureMode);
        } else if (workMode_ == ScanMode) {
            MenuModeSel_Click(ScanMode);
        } else {
            MenuModeSel_Click(workstation_.globals.Open_Mode != 0 ? ScanMode : CaptureMode);
        }
        break;
    case Effects:
        // The popup opens just below the Effects button.
        eventMenu_->popup(buttons_[Effects]->mapToGlobal(QPoint(0, buttons_[Effects]->height())));
        break;
    case Delete:
        // Only a delete that clears the screen leads on to screenCleared.
        if (slots_.deleteSelected(today()) == CaptureSlots::DeleteOutcome::ScreenCleared)
            screenCleared();
        break;
    case FolderDialog: {
        // aside stays alive across the folder dialog and is destroyed at the end of this case,
        // after Pgm_Clear.
        BookmarksAside aside(workstation_.globals, links_.showBookmarks);
        program.Call_Mode = 9;
        if (links_.showFolderDialog)
            links_.showFolderDialog();
        workstation_.Pgm_Clear();
        break;
    }
    case Report:
        if (links_.showReport)
            links_.showReport();
        break;
    case Extra:
        menuMode_->popup(buttons_[Extra]->mapToGlobal(QPoint(0, 0)));
        break;
    default:
        // An unknown index returns without moving focus.
        return;
    }
    focusAfterButton();
}

// The eight capture slots and the large view were emptied: a visit still loading must not
// fill them again, and the user sees at once what is left, in capture mode the live video
// rather than an empty view.
void frmCaptureOnly::screenCleared()
{
    slotLoad_->cancel();
    if (workMode_ == CaptureMode) {
        if (workstation_.captureOptions.Live_On)
            bringVideoToFront(true);
        else
            Capture_Mode_Action();
    }
    // repaint draws at once, so the emptied view shows without waiting for the event loop.
    holders_[0]->repaint();
}

// ---- effects and the popup's choices ----

void frmCaptureOnly::applyEffect(Effect effect)
{
    // Slots run from 1 to kLastSlot; slot 0, the large view, gets no effect.
    for (int slot = 1; slot <= CaptureSlots::kLastSlot; ++slot) {
        if (!workstation_.capture.Pic_Sel[slot] || !holders_[slot]->holdsPicture())
            continue; // a selected slot without a picture has nothing to change
        // Deselected while it changes and selected again afterwards, so the slot ends up selected
        // as before.
        holders_[slot]->setSelected(false);
        Picture changed = holders_[slot]->picture();
        holders_[slot]->clearPicture(); // the only holder of the pixels now: no copy is made
        switch (effect) {
        case MenuUD:
            flipPicture(changed);
            break;
        case MenuLR:
            mirrorPicture(changed);
            break;
        case MenuBW:
            greyPicture(changed);
            break;
        case MenuNT:
            invertPicture(changed);
            break;
        case MenuSP:
            sharpenPicture(changed, 100);
            break;
        case MenuES:
            embossPicture(changed, 1, 500);
            break;
        }
        holders_[slot]->setPicture(changed);
        holders_[slot]->setSelected(true);
    }
}

void frmCaptureOnly::MenuPointSel_Click(int entry)
{
    applyToolChange(toolMenu_.choose(entry, workMode_));
}

void frmCaptureOnly::MenuUndo_Click()
{
    // An empty undo stack returns nothing, and the view is left as it is.
    if (const std::optional<Picture> previous = undo_.undo())
        holders_[0]->setPicture(*previous);
}

void frmCaptureOnly::MenuColorSel_Click(int entry)
{
    colourActions_[entry]->setChecked(true);
    settings_.chooseColour(entry);
}

void frmCaptureOnly::MenuLineWidthSel_Click(int entry)
{
    widthActions_[entry]->setChecked(true);
    settings_.Line_Width = DrawingSettings::lineWidthOf(entry);
}

void frmCaptureOnly::MenuZoomPerSel_Click(int entry)
{
    zoomActions_[entry]->setChecked(true);
    // The percent is taken from the entry's caption text, not from its index.
    settings_.Zoom_Percent = DrawingSettings::zoomPercentOf(zoomActions_[entry]->text());
}

} // namespace ortivue
