#include "capture/frmCaptureOnly.h"

#include "app/Class_Setup.h"
#include "app/Workstation.h"
#include "camera/Module_W_IC.h"
#include "capture/CaptureCaption.h"
#include "capture/LensGeometry.h"
#include "camera/LiveVideoView.h"
#include "capture/RubberShapeOverlay.h"
#include "capture/TextBoxRule.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureEffects.h"
#include "platform/picture/PictureFile.h"
#include "platform/scan/SaneSession.h"
#include "platform/scan/ScanError.h"
#include "platform/video/VideoControl.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"

#include <QActionGroup>
#include <functional>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFontDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace ortivue {

namespace {

constexpr int kWindowWidth = 12000;
constexpr int kWindowHeight = 8655;
const QRect kLargeView(0, 750, 9585, 7185);

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

QRect slotPlace(int slot)
{
    if (slot == 0)
        return twipsRect(kLargeView);
    if (slot <= 4)
        return twipsRect(9660, 780 + (slot - 1) * 1800, 2295, 1755);
    if (slot <= 8) // inside the top-right panel at 8160, 0
        return twipsRect(8160 + 30 + (slot - 5) * 930, 30, 915, 690);
    return twipsRect((slot - 9) * 960, 7950, 930, 705);
}

bool isCaptureKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F8;
}

ScanResult scanWithFirstScanner()
{
    SaneSession session;
    if (!session.isOpen())
        return {kScanNoDataSource, {}};
    const QString scanner = chooseScanner(session.scanners(), QString());
    if (scanner.isEmpty())
        return {kScanNoDataSource, {}};
    return acquireScan(session, scanner);
}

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

const QStyle::StandardPixmap kButtonPictures[13] = {
    QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogSaveButton,
    QStyle::SP_DirIcon, QStyle::SP_CustomBase, QStyle::SP_TrashIcon, QStyle::SP_DriveCDIcon,
    QStyle::SP_MediaPlay, QStyle::SP_ArrowBack, QStyle::SP_FileDialogNewFolder, QStyle::SP_FileIcon,
    QStyle::SP_DesktopIcon, QStyle::SP_TitleBarMenuButton,
};

// One checkable entry per caption in an exclusive group, the first one checked: the
// popup's modes, tools, widths, zoom factors and colours all choose one of several.
template <std::size_t N>
void addChoiceEntries(QObject* owner, QMenu* menu, const QStringList& captions, std::array<QAction*, N>& actions,
                      const std::function<void(int)>& choose)
{
    auto* group = new QActionGroup(owner);
    group->setExclusive(true);
    for (int i = 0; i < int(N); ++i) {
        actions[i] = menu->addAction(captions.value(i), owner, [choose, i] { choose(i); });
        actions[i]->setCheckable(true);
        group->addAction(actions[i]);
    }
    actions[0]->setChecked(true);
}

} // namespace

frmCaptureOnly::frmCaptureOnly(Workstation& workstation, CaptureDeviceRegistry& devices, QSettings& deviceSettings,
                               Links links, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , workstation_(workstation)
    , links_(std::move(links))
    , video_(std::make_unique<VideoControl>(devices))
    , cameraModule_(std::make_unique<Module_W_IC>(workstation.dataDir(), deviceSettings, workstation.asker()))
    , slots_(workstation, *this, undo_)
{
    setObjectName(QStringLiteral("frmCaptureOnly"));
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);

    buildHolders();
    buildToolbar();
    buildMenus();
    updateLinkedButtons();
    slots_.patientChanged = [this] { setCaption(); };
    slots_.bookmarkDeselected = [this](int picture) {
        if (links_.bookmarkDeselected)
            links_.bookmarkDeselected(picture);
    };
    connect(video_.get(), &VideoControl::deviceLost, this, [this] {
        // The camera went away: what was taken stays; the capture button finds no frame.
        videoView_->update();
    });
    qApp->installEventFilter(this);

    // Loading.
    workstation_.globals.CaptureWin_On = kTrue;
    firstActivate_ = true;
    undo_.clear();
    Form_Clear();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        if (area.width() > width())
            move(area.center() - rect().center());
        else
            move(0, 0);
    }
    startCamera();
    captionHead_ = kCaptureCaptionHead;
    settings_ = DrawingSettings();
}

frmCaptureOnly::~frmCaptureOnly()
{
    qApp->removeEventFilter(this);
    video_->liveStop();
    // Ending the program without closing the window leaves the records as closing would.
    if (workstation_.globals.CaptureWin_On) {
        slots_.emptySelectedSlots();
        workstation_.captureOptions.Live_On = kFalse;
        workstation_.globals.CaptureWin_On = kFalse;
    }
}

void frmCaptureOnly::setLinks(Links links)
{
    links_ = std::move(links);
    updateLinkedButtons();
}

void frmCaptureOnly::buildHolders()
{
    auto* topRightPanel = new QFrame(this);
    topRightPanel->setFrameShape(QFrame::Panel);
    topRightPanel->setGeometry(twipsRect(8160, 0, 3795, 765));
    topRightPanel->lower();

    videoView_ = new LiveVideoView(this);
    videoView_->setControl(video_.get());
    videoView_->setGeometry(twipsRect(kLargeView));
    videoView_->hide();

    for (int slot = 0; slot <= CaptureSlots::kLastSlot; ++slot) {
        auto* box = new PictureBox(this);
        box->setObjectName(QStringLiteral("Capture_Lead%1").arg(slot));
        box->setGeometry(slotPlace(slot));
        box->setScaleUnit(PictureBox::ScaleUnit::Pixels);
        box->setAcceptDrops(true);
        holders_[slot] = box;
        if (slot == 0)
            continue;
        box->setFitMode(FitMode::KeepAspect);
        connect(box, &PictureBox::mouseDown, this,
                [this, slot](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF) { slotMouseDown(slot, button); });
        connect(box, &PictureBox::doubleClicked, this, [this, slot] {
            workstation_.capture.Cur_Slot = qint16(slot);
            if (links_.openMemo)
                links_.openMemo();
        });
        connect(box, &PictureBox::pictureDropped, this, [this, slot](PictureBox* source) { slotDropped(slot, source); });
    }

    PictureBox* large = holders_[0];
    large->setFitMode(FitMode::KeepAspect);
    large->setFocusPolicy(Qt::StrongFocus);
    connect(large, &PictureBox::mouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF p) {
        largeViewDown(button, p);
    });
    connect(large, &PictureBox::mouseMove, this, [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF p) {
        largeViewMove(buttons, p);
    });
    connect(large, &PictureBox::mouseUp, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF p) {
        largeViewUp(button, p);
    });
    connect(large, &PictureBox::rubberBandEnded, this, &frmCaptureOnly::partialZoomEnded);
    connect(large, &PictureBox::pictureDropped, this, [this](PictureBox* source) { slotDropped(0, source); });
    overlay_ = new RubberShapeOverlay(*large);

    lens_ = new PictureBox(this);
    lens_->setObjectName(QStringLiteral("Zoom_Lead"));
    lens_->setScaleUnit(PictureBox::ScaleUnit::Pixels);
    lens_->setGeometry(twipsRect(0, 0, 2475, 2475));
    lens_->hide();
    connect(lens_, &PictureBox::mouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF p) {
        lensDown(button, p);
    });
    connect(lens_, &PictureBox::mouseMove, this, [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF p) {
        lensMove(buttons, p);
    });

    textBox_ = new QLineEdit(this);
    textBox_->setObjectName(QStringLiteral("dTextBox"));
    textBox_->hide();
    connect(textBox_, &QLineEdit::textChanged, this, &frmCaptureOnly::textChanged);
}

void frmCaptureOnly::buildToolbar()
{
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
        button->setObjectName(QStringLiteral("CaptureCom%1").arg(place.index));
        button->setGeometry(twipsRect(place.twips));
        button->setToolTip(QString::fromUtf8(place.tooltip));
        if (kButtonPictures[place.index] != QStyle::SP_CustomBase)
            button->setIcon(style()->standardIcon(kButtonPictures[place.index]));
        const int index = place.index;
        connect(button, &QToolButton::clicked, this, [this, index] { CaptureCom_Click(index); });
        buttons_[place.index] = button;
    }
    buttons_[Bookmark]->setText(QStringLiteral("BM"));
    buttons_[CaptureButton]->setText(QStringLiteral("Foot   Pedal"));
    buttons_[CaptureButton]->setToolButtonStyle(Qt::ToolButtonTextOnly);

    option1_ = new QRadioButton(QStringLiteral("선택"), this);
    option1_->setGeometry(twipsRect(3600, 90, 960, 285));
    option1_->setChecked(true);
    option2_ = new QRadioButton(QStringLiteral("연속"), this);
    option2_->setGeometry(twipsRect(3600, 405, 960, 285));
}

void frmCaptureOnly::buildMenus()
{
    eventMenu_ = new QMenu(QStringLiteral("효과주기"), this);
    const char* effectCaptions[] = {"상하뒤집기", "좌우뒤집기", "흑백으로", "네거티브", "선명하게", "엠보싱"};
    for (int i = 0; i < 6; ++i)
        eventMenu_->addAction(QString::fromUtf8(effectCaptions[i]), this, [this, i] { applyEffect(Effect(i)); });

    menuMode_ = new QMenu(QStringLiteral("모드선택"), this);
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
    std::array<QAction*, 6> fontInfo{};
    for (QAction*& entry : fontInfo) {
        entry = fontMenu->addAction(QString());
        entry->setEnabled(false);
    }
    const auto showFontInfo = [this, fontInfo] {
        const QStringList captions = settings_.fontInformation();
        for (int i = 0; i < 6; ++i)
            fontInfo[i]->setText(captions[i]);
    };
    showFontInfo();
    fontMenu->addSeparator();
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
    orbScanAction_ = menuMode_->addAction(QStringLiteral("ORBScan 가져오기"), this, &frmCaptureOnly::Menu_ORBScan_Click);
    menuMode_->addSeparator();

    addChoiceEntries(this, menuMode_,
                     {QStringLiteral("영상설정(0)"), QStringLiteral("영상설정(1)"), QStringLiteral("영상설정(2)")},
                     boardSetActions_, [this](int i) { Menu_BoardSet_Click(i); });
}

void frmCaptureOnly::updateLinkedButtons()
{
    buttons_[TitleLibrary]->setEnabled(bool(links_.showTitleLibrary));
    buttons_[Bookmark]->setEnabled(bool(links_.showVisitPicker));
    buttons_[AddBookmarks]->setEnabled(bool(links_.addToBookmarks));
    buttons_[Print]->setEnabled(bool(links_.printSelection));
    buttons_[Save]->setEnabled(bool(links_.showSaveDialog));
    buttons_[FolderDialog]->setEnabled(bool(links_.showFolderDialog));
    buttons_[Report]->setEnabled(bool(links_.showReport));
    patientPhotoAction_->setEnabled(bool(links_.makePatientPhoto));
}

// ---- camera ----

void frmCaptureOnly::startCamera()
{
    cameraModule_->LoadDCamProp();
    if (links_.refreshImageSettings)
        links_.refreshImageSettings(*video_);
    if (!cameraModule_->RestoreDeviceSettings(*video_))
        return; // no camera: the window opens without live video
    if (cameraModule_->AdjustWindowSize() && video_->deviceValid()) {
        // The live picture keeps the large view's place; the caption tells the video size
        // until the first activation replaces it.
        setWindowTitle(QStringLiteral("w:%1 h:%2")
                           .arg(qMax(2880, pixelsToTwips(video_->videoWidth())))
                           .arg(qMax(1440, pixelsToTwips(video_->videoHeight()))));
    }
    cameraModule_->LoadPropertyIni(*video_, 0);
    if (video_->deviceValid() && links_.refreshImageSettings)
        links_.refreshImageSettings(*video_);
    if (workstation_.globals.Open_Mode != 0) {
        videoView_->hide();
        holders_[0]->show();
    } else {
        liveStart();
    }
}

void frmCaptureOnly::liveStart()
{
    videoView_->show();
    video_->liveStart();
    if (video_->externalTransportAvailable())
        video_->setExternalTransportMode(VideoControl::kTransportPlay);
    if (links_.refreshImageSettings)
        links_.refreshImageSettings(*video_);
}

void frmCaptureOnly::liveStop()
{
    videoView_->hide();
    video_->liveStop();
    if (video_->externalTransportAvailable())
        video_->setExternalTransportMode(VideoControl::kTransportStop);
    if (links_.refreshImageSettings)
        links_.refreshImageSettings(*video_);
}

bool frmCaptureOnly::videoInFront() const
{
    return videoView_->isVisibleTo(this) && !holders_[0]->isVisibleTo(this);
}

void frmCaptureOnly::bringVideoToFront(bool video)
{
    videoView_->setVisible(video);
    holders_[0]->setVisible(!video);
    if (video)
        videoView_->raise();
    else
        holders_[0]->raise();
}

void frmCaptureOnly::switchZoomOff()
{
    settings_.Zoom_On = false;
    lens_->hide();
    holders_[0]->setRubberBandEnabled(false);
    holders_[0]->showWholePicture();
}

void frmCaptureOnly::Capture_Mode_Action()
{
    holders_[0]->hide();
    videoView_->show();
    videoView_->raise();
    workstation_.captureOptions.Live_On = kTrue;
    switchZoomOff();
}

void frmCaptureOnly::Menu_BoardSet_Click(int number)
{
    boardSetActions_[number]->setChecked(true);
    cameraModule_->LoadPropertyIni(*video_, qint16(number));
    liveStart();
}

// ---- modes, caption, keyboard ----

void frmCaptureOnly::MenuModeSel_Click(int mode)
{
    modeActions_[mode]->setChecked(true);
    workMode_ = mode;
    const bool liveOn = workstation_.captureOptions.Live_On != 0;
    switch (mode) {
    case CaptureMode:
        holders_[0]->setDragEnabled(false);
        if (liveOn)
            bringVideoToFront(true);
        else
            Capture_Mode_Action();
        break;
    case ScanMode:
        holders_[0]->setDragEnabled(false);
        if (liveOn)
            bringVideoToFront(false);
        Scan_Play();
        break;
    case EditMode:
        if (liveOn)
            bringVideoToFront(false);
        applyToolChange(toolMenu_.reapply(workMode_));
        break;
    }
}

void frmCaptureOnly::setCaption()
{
    setWindowTitle(captureCaption(captionHead_.isEmpty() ? kCaptureCaptionHead : captionHead_, workstation_.capture));
}

void frmCaptureOnly::firstActivation()
{
    setCaption();
    if (!firstActivate_)
        return;
    firstActivate_ = false;
    workMode_ = workstation_.globals.Open_Mode;
    if (workMode_ == ScanMode)
        Scan_Play();
    else if (workMode_ == CaptureMode)
        Capture_Mode_Action();
    buttons_[CaptureButton]->setFocus();
}

void frmCaptureOnly::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    firstActivation();
}

void frmCaptureOnly::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        firstActivation();
    QWidget::changeEvent(event);
}

bool frmCaptureOnly::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);

    if (widget == textBox_ && textBox_->isVisible()) {
        if (type == QEvent::KeyRelease && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            drawTextBox();
            return true;
        }
        if (type == QEvent::KeyRelease && key->key() == Qt::Key_Escape) {
            textBox_->hide();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (!isCaptureKey(key->key()) || textBox_->isVisible())
        return QWidget::eventFilter(watched, event);
    // Consumed in both directions so no focused button clicks itself; the release acts.
    if (type == QEvent::KeyRelease && !key->isAutoRepeat())
        CaptureCom_Click(CaptureButton);
    return true;
}

void frmCaptureOnly::closeEvent(QCloseEvent* event)
{
    slots_.emptySelectedSlots();
    workstation_.captureOptions.Live_On = kFalse;
    liveStop();
    if (links_.showBoard)
        links_.showBoard();
    workstation_.globals.CaptureWin_On = kFalse;
    event->accept();
}

// ---- toolbar ----

void frmCaptureOnly::focusAfterButton()
{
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
        workstation_.captureOptions.Live_On = kFalse;
        close();
        return;
    case TitleLibrary:
        program.Call_Mode = 9;
        if (links_.showTitleLibrary)
            links_.showTitleLibrary();
        break;
    case Bookmark:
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
        eventMenu_->popup(buttons_[Effects]->mapToGlobal(QPoint(0, buttons_[Effects]->height())));
        break;
    case Delete:
        slots_.deleteSelected(today());
        break;
    case FolderDialog: {
        const bool bookmarkOpen = workstation_.globals.BookMark_Open != 0;
        if (bookmarkOpen && links_.showBookmarks)
            links_.showBookmarks(false);
        program.Call_Mode = 9;
        if (links_.showFolderDialog)
            links_.showFolderDialog();
        workstation_.Pgm_Clear();
        if (workstation_.globals.BookMark_Open && links_.showBookmarks)
            links_.showBookmarks(true);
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
        return;
    }
    focusAfterButton();
}

// ---- slots ----

Picture frmCaptureOnly::picture(int slot) const
{
    return holders_[slot]->picture();
}

void frmCaptureOnly::setPicture(int slot, const Picture& picture)
{
    if (slot == 0)
        endScreenShapes();
    if (picture.holdsPicture())
        holders_[slot]->setPicture(picture);
    else
        holders_[slot]->clearPicture();
}

void frmCaptureOnly::setHighlight(int slot, bool on)
{
    holders_[slot]->setSelected(on);
}

Picture frmCaptureOnly::slotPicture(int slot) const
{
    if (slot < 0 || slot > CaptureSlots::kLastSlot)
        return {};
    return picture(slot);
}

void frmCaptureOnly::setSlotPicture(int slot, const Picture& picture)
{
    if (slot >= 0 && slot <= CaptureSlots::kLastSlot)
        setPicture(slot, picture);
}

void frmCaptureOnly::labelSlot(int slot, const QString& text)
{
    if (slot < 0 || slot > CaptureSlots::kLastSlot || !holders_[slot]->holdsPicture())
        return;
    PictureBox* box = holders_[slot];
    const ViewMapping mapping = box->viewMapping();
    const QRectF onBox(10, 10, box->width() - 10, 20);
    const double scale = mapping.picturePixelsPerBoxPixel();
    Picture labelled = box->picture();
    settings_.pen(scale).drawInto(labelled, DrawingShape::text(mapping.boxToPicture(onBox), text));
    box->setPicture(labelled);
}

void frmCaptureOnly::Form_Clear()
{
    slots_.Form_Clear(today());
}

void frmCaptureOnly::Form_Clear2()
{
    slots_.Form_Clear2(today());
}

void frmCaptureOnly::Capture_Play()
{
    const bool continuous = option2_->isChecked();
    slots_.Capture_Play(workstation_.captureOptions.Live_On != 0, continuous, [this] {
        return video_->liveVideoRunning() ? video_->snapImage() : Picture();
    });
}

void frmCaptureOnly::Scan_Play()
{
    const ScanResult result = links_.scan ? links_.scan() : scanWithFirstScanner();
    if (result.error != 0) {
        workstation_.asker().tell(QStringLiteral("Error '%1, %2' was generated.").arg(result.error).arg(DecodeError(result.error)));
        return;
    }
    if (!result.picture.holdsPicture())
        return;
    holders_[0]->setPicture(result.picture);
    slots_.storeScan(result.picture);
}

void frmCaptureOnly::Menu_ORBScan_Click()
{
    slots_.importOrbScan(workstation_.Setup(445), today(), loadPictureFile);
}

void frmCaptureOnly::slotMouseDown(int slot, Qt::MouseButton button)
{
    switch (slots_.slotPressed(slot, button)) {
    case CaptureSlots::Press::ShownInLargeView:
        bringVideoToFront(false);
        break;
    case CaptureSlots::Press::AskTitleLibrary:
        if (links_.showTitleLibrary)
            links_.showTitleLibrary();
        break;
    case CaptureSlots::Press::HandToViewer:
        handOverToViewer();
        break;
    case CaptureSlots::Press::Nothing:
        break;
    }
}

void frmCaptureOnly::handOverToViewer()
{
    const bool bookmarkOpen = workstation_.globals.BookMark_Open != 0;
    const QList<Picture> bookmarks =
        bookmarkOpen && links_.selectedBookmarkPictures ? links_.selectedBookmarkPictures() : QList<Picture>();
    const QList<Picture> pictures = slots_.viewerPictures(bookmarks);
    if (pictures.isEmpty())
        return;
    if (bookmarkOpen && links_.showBookmarks)
        links_.showBookmarks(false);
    if (links_.showViewer) {
        links_.showViewer(pictures);
    } else {
        frmPicShow viewer(workstation_, this);
        for (int i = 0; i < pictures.size(); ++i)
            viewer.TempLead().insertCopy(i, pictures[i]);
        viewer.Iq_Pic_In();
        viewer.Show_Setting();
        viewer.exec();
    }
    if (bookmarkOpen && links_.showBookmarks)
        links_.showBookmarks(true);
}

void frmCaptureOnly::slotDropped(int slot, PictureBox* source)
{
    if (source)
        slots_.dropOnSlot(slot, source->picture(), workMode_);
}

void frmCaptureOnly::applyEffect(Effect effect)
{
    for (int slot = 1; slot <= CaptureSlots::kLastSlot; ++slot) {
        if (!workstation_.capture.Pic_Sel[slot] || !holders_[slot]->holdsPicture())
            continue; // a selected slot without a picture has nothing to change
        holders_[slot]->setSelected(false);
        Picture changed = holders_[slot]->picture();
        holders_[slot]->clearPicture(); // the only holder of the pixels now: no copy is made
        switch (effect) {
        case MenuUD: flipPicture(changed); break;
        case MenuLR: mirrorPicture(changed); break;
        case MenuBW: greyPicture(changed); break;
        case MenuNT: invertPicture(changed); break;
        case MenuSP: sharpenPicture(changed, 100); break;
        case MenuES: embossPicture(changed, 1, 500); break;
        }
        holders_[slot]->setPicture(changed);
        holders_[slot]->setSelected(true);
    }
}

// ---- drawing ----

void frmCaptureOnly::applyToolChange(const ToolMenu::ViewChange& change)
{
    for (int i = 0; i < ToolMenu::EntryCount; ++i)
        toolActions_[i]->setChecked(i == toolMenu_.checkedEntry());
    PictureBox* large = holders_[0];
    if (!change.resetZoomState)
        return;
    large->setDragEnabled(false);
    lens_->hide();
    large->setRubberBandEnabled(false);
    large->showWholePicture();
    large->setDragEnabled(change.largeViewDraggable);
    if (settings_.Zoom_On)
        large->setPointer(change.pointer);
    if (change.setUpLens)
        setUpLens();
}

void frmCaptureOnly::MenuPointSel_Click(int entry)
{
    applyToolChange(toolMenu_.choose(entry, workMode_));
}

void frmCaptureOnly::MenuUndo_Click()
{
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
    settings_.Zoom_Percent = DrawingSettings::zoomPercentOf(zoomActions_[entry]->text());
}

QPointF frmCaptureOnly::toPicture(QPointF boxPosition) const
{
    return holders_[0]->viewMapping().boxToPicture(boxPosition);
}

double frmCaptureOnly::penScale() const
{
    const double scale = holders_[0]->viewMapping().picturePixelsPerBoxPixel();
    return scale > 0 ? scale : 1.0;
}

void frmCaptureOnly::largeViewDown(Qt::MouseButton button, QPointF position)
{
    PictureBox* large = holders_[0];
    endScreenShapes(); // a stroke whose release never arrived
    if (button == Qt::RightButton) {
        handOverToViewer();
        return;
    }
    if (button == Qt::LeftButton && workMode_ == CaptureMode) {
        if (workstation_.captureOptions.Live_On)
            bringVideoToFront(true);
        else
            Capture_Mode_Action();
        return;
    }
    if (!large->holdsPicture())
        return;
    if (workMode_ == EditMode && toolMenu_.drawingToolChecked())
        undo_.push(large->picture());
    if (settings_.Zoom_On) {
        if (settings_.Zoom_Kind == 1)
            large->setRubberBandEnabled(true);
        else if (button == Qt::LeftButton)
            lensDrag_ = QPointF(qRound(position.x()), qRound(position.y()));
        return;
    }
    if (settings_.Draw_Tool == DrawingSettings::Text) {
        openTextBox(position);
        return;
    }
    if (button == Qt::LeftButton)
        stroke_.press(settings_.Draw_Tool, toPicture(position));
}

void frmCaptureOnly::largeViewMove(Qt::MouseButtons buttons, QPointF position)
{
    PictureBox* large = holders_[0];
    if (!large->holdsPicture())
        return;
    if (settings_.Zoom_On) {
        if (settings_.Zoom_Kind == 0 && (buttons & Qt::LeftButton) && position != lensDrag_ && lens_->isVisible()) {
            const QPointF delta = position - lensDrag_;
            lens_->move(lens_->pos() + delta.toPoint());
            lensSource_.translate(delta);
            lensDrag_ = position;
            updateLensSource();
        }
        return;
    }
    const qint16 tool = settings_.Draw_Tool;
    large->setPointer(tool == DrawingSettings::Text      ? Qt::IBeamCursor
                      : tool == DrawingSettings::Pointer ? Qt::ArrowCursor
                                                         : Qt::CrossCursor);
    if (tool == DrawingSettings::Text || !(buttons & Qt::LeftButton) || !stroke_.active())
        return;
    if (tool == DrawingSettings::Freehand) {
        // The segment goes into the picture at once; the screen shows it on the overlay
        // until the stroke ends, so the scaled view is rebuilt once per stroke, not per move.
        const QPointF from = stroke_.anchor();
        const QPointF to = toPicture(position);
        Picture drawn = large->picture();
        large->setAutoRepaint(false);
        large->clearPicture(); // leaves one owner of the pixels, so the segment needs no copy
        stroke_.move(to, drawn, settings_.pen(penScale()));
        large->setPicture(drawn);
        overlay_->addSegment(DrawingShape::line(from, to), settings_.pen());
    } else {
        Picture unchanged = large->picture();
        stroke_.move(toPicture(position), unchanged, settings_.pen(penScale()));
        overlay_->showShape(stroke_.rubberShape(), settings_.pen());
    }
}

void frmCaptureOnly::endScreenShapes()
{
    overlay_->clearShapes();
    if (!holders_[0]->autoRepaint())
        holders_[0]->setAutoRepaint(true);
}

void frmCaptureOnly::largeViewUp(Qt::MouseButton button, QPointF position)
{
    Q_UNUSED(button);
    endScreenShapes();
    PictureBox* large = holders_[0];
    if (!stroke_.active())
        return;
    const bool finishes = workMode_ == EditMode && large->holdsPicture() && !settings_.Zoom_On
        && settings_.Draw_Tool != DrawingSettings::Text;
    Picture drawn = large->picture();
    if (finishes)
        large->clearPicture();
    stroke_.release(toPicture(position), finishes, drawn, settings_.pen(penScale()));
    if (finishes)
        large->setPicture(drawn);
}

void frmCaptureOnly::partialZoomEnded(QRectF rect)
{
    PictureBox* large = holders_[0];
    large->setPointer(Qt::ArrowCursor);
    large->setRubberBandEnabled(false);
    const QRectF rounded(qRound(rect.left()), qRound(rect.top()), qRound(rect.width()), qRound(rect.height()));
    if (rounded.width() > 0 && rounded.height() > 0)
        large->zoomTo(rounded);
}

void frmCaptureOnly::openTextBox(QPointF boxPosition)
{
    const QPoint at = holders_[0]->geometry().topLeft() + boxPosition.toPoint();
    QFont font(settings_.Font_Name);
    font.setPointSizeF(settings_.Font_Size);
    font.setBold(settings_.Font_Bold);
    font.setItalic(settings_.Font_Italic);
    font.setStrikeOut(settings_.Font_Strike);
    font.setUnderline(settings_.Font_Under);
    textBox_->setFont(font);
    textBox_->setGeometry(at.x(), at.y(), twipsToPixels(TextBoxRule::width(settings_.Font_Size, textBox_->text())),
                          twipsToPixels(TextBoxRule::height(settings_.Font_Size)));
    textBox_->show();
    textBox_->raise();
    textBox_->setFocus();
    textBox_->selectAll();
}

void frmCaptureOnly::textChanged()
{
    const int current = pixelsToTwips(textBox_->width());
    const int grown = TextBoxRule::grownWidth(current, settings_.Font_Size, textBox_->text());
    if (grown != current)
        textBox_->resize(twipsToPixels(grown), textBox_->height());
}

void frmCaptureOnly::drawTextBox()
{
    PictureBox* large = holders_[0];
    textBox_->hide();
    if (!large->holdsPicture())
        return;
    const QRectF onBox(textBox_->geometry().translated(-large->geometry().topLeft()));
    const ViewMapping mapping = large->viewMapping();
    Picture drawn = large->picture();
    large->clearPicture();
    settings_.pen(penScale()).drawInto(drawn, DrawingShape::text(mapping.boxToPicture(onBox), textBox_->text().trimmed()));
    large->setPicture(drawn);
    large->setFocus();
}

void frmCaptureOnly::setUpLens()
{
    if (!settings_.Zoom_On)
        return;
    PictureBox* large = holders_[0];
    lens_->move(0, 0);
    lens_->setPicture(large->picture());
    viewFactor_ = settings_.Zoom_Percent;
    lens_->show();
    lens_->raise();
    lensSource_ = LensGeometry::sourceRect(QRectF(lens_->geometry()), QPointF(large->geometry().topLeft()), viewFactor_);
    updateLensSource();
}

void frmCaptureOnly::updateLensSource()
{
    // The lens's rectangle is measured on the large view's screen; the picture under it is
    // found through the view's own scaling.
    const QRectF source = holders_[0]->viewMapping().boxToPicture(lensSource_);
    lens_->setDestinationRect(QRectF(0, 0, lens_->width(), lens_->height()));
    lens_->setDestinationClipRect(QRectF(0, 0, lens_->width(), lens_->height()));
    lens_->setSourceRect(source);
    lens_->setSourceClipRect(source);
    lens_->repaintView();
}

void frmCaptureOnly::lensDown(Qt::MouseButton button, QPointF position)
{
    if (button == Qt::LeftButton)
        lensSize_ = position;
}

void frmCaptureOnly::lensMove(Qt::MouseButtons buttons, QPointF position)
{
    if (!(buttons & Qt::LeftButton) || position == lensSize_)
        return;
    const QPointF movement = position - lensSize_;
    const auto next = LensGeometry::resized({QSizeF(lens_->size()), lensSource_.size()}, movement, viewFactor_);
    if (!next)
        return;
    lens_->resize(next->lens.toSize());
    lensSource_.setSize(next->source);
    updateLensSource();
    lens_->show();
    lensSize_ = position;
}

} // namespace ortivue
