#include "capture/frmCaptureOnly.h"
#include "viewer/PictureMeasureTool.h"

#include "camera/LiveVideoView.h"
#include "camera/Module_W_IC.h"
#include "capture/CaptureCaption.h"
#include "capture/ImportFolderWatch.h"
#include "capture/RubberShapeOverlay.h"
#include "platform/ask/Asker.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/video/VideoControl.h"
#include "sharedslots/UnfiledPictures.h"
#include "viewer/BookmarksAside.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"
#include "workstation/PreviewFolderNotice.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace ortivue {

namespace {

constexpr int kWindowWidth = 12000;
constexpr int kWindowHeight = 8655;
const QRect kLargeView(0, 750, 9585, 7185);
constexpr int kBusyAfterMs = 300;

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

} // namespace

QString frmCaptureOnly::today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

frmCaptureOnly::frmCaptureOnly(Workstation& workstation, CaptureDeviceRegistry& devices, QSettings& deviceSettings,
                               Links links, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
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
    slots_.patientChanged = [this] {
        setCaption();
        updateImportBanner();
        if (importWatch_)
            importWatch_->lookNow(); // a patient now: the waiting files go in
    };
    slots_.bookmarkDeselected = [this](int picture) {
        if (links_.bookmarkDeselected)
            links_.bookmarkDeselected(picture);
    };
    slots_.boardDeselected = [this](int boardSlot) {
        if (links_.boardDeselected)
            links_.boardDeselected(boardSlot);
    };
    connect(video_.get(), &VideoControl::deviceLost, this, [this] {
        // The camera went away: what was taken stays; the capture button finds no frame.
        videoView_->update();
    });
    qApp->installEventFilter(this);
    slotLoad_ = new PictureBatchLoad(this);
    connect(slotLoad_, &PictureBatchLoad::loaded, this, [this](int index, const LoadedPicture& result) {
        if (result.error == 0 && index < slotLoadSlots_.size())
            setPicture(slotLoadSlots_[index], withSlotRecipe(index, result.picture));
    });
    // The large view decodes a slot's full picture when it shows it, in the background, and
    // shows the preview meanwhile: a visit's other pictures are neither read nor decoded.
    connect(slotLoad_, &PictureBatchLoad::finished, this, [this] { unsetCursor(); });
    // Lists keep working without stored previews, only slower; the user hears of it once.
    connect(slotLoad_, &PictureBatchLoad::previewsUnavailable, this,
            [this](const QString& folder) { tellPreviewFolderUnwritable(workstation_, folder); });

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
            showSlotTeeth(slot);
        });
        connect(box, &PictureBox::pictureDropped, this,
                [this, slot](PictureBox* source) { slotDropped(slot, source); });
    }

    PictureBox* large = holders_[0];
    large->setFitMode(FitMode::KeepAspect);
    large->setFocusPolicy(Qt::StrongFocus);
    connect(large, &PictureBox::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF p) { largeViewDown(button, p); });
    connect(large, &PictureBox::mouseMove, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF p) { largeViewMove(buttons, p); });
    connect(large, &PictureBox::mouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF p) { largeViewUp(button, p); });
    connect(large, &PictureBox::rubberBandEnded, this, &frmCaptureOnly::partialZoomEnded);
    connect(large, &PictureBox::pictureDropped, this, [this](PictureBox* source) { slotDropped(0, source); });
    overlay_ = new RubberShapeOverlay(*large);
    // After the window's own handlers: while a measuring tool is on it takes the mouse first.
    largeMeasure_ = new PictureMeasureTool(workstation_, large);
    connect(largeMeasure_, &PictureMeasureTool::overlayChanged, this, &frmCaptureOnly::showMeasuresInSlots);

    lens_ = new PictureBox(this);
    lens_->setObjectName(QStringLiteral("Zoom_Lead"));
    lens_->setScaleUnit(PictureBox::ScaleUnit::Pixels);
    lens_->setGeometry(twipsRect(0, 0, 2475, 2475));
    lens_->hide();
    connect(lens_, &PictureBox::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF p) { lensDown(button, p); });
    connect(lens_, &PictureBox::mouseMove, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF p) { lensMove(buttons, p); });

    textBox_ = new QLineEdit(this);
    textBox_->setObjectName(QStringLiteral("dTextBox"));
    textBox_->hide();
    connect(textBox_, &QLineEdit::textChanged, this, &frmCaptureOnly::textChanged);
}

// ---- caption and window events ----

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
    startImportFolder();
}

void frmCaptureOnly::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        firstActivation();
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        captureKeysDown_.clear(); // their releases go to the window that took the keyboard
    QWidget::changeEvent(event);
}

void frmCaptureOnly::closeEvent(QCloseEvent* event)
{
    // The next load starts empty: pictures never filed go only when the user agrees, and
    // otherwise the window stays as it is.
    if (!mayDiscardUnfiledPictures(workstation_.capture, workstation_.asker())) {
        event->ignore();
        return;
    }
    slots_.emptySelectedSlots();
    workstation_.captureOptions.Live_On = kFalse;
    liveStop();
    if (links_.showBoard)
        links_.showBoard();
    workstation_.globals.CaptureWin_On = kFalse;
    // Files that arrive from now on wait in the folder for the next opening.
    if (importWatch_)
        importWatch_->deleteLater();
    importWatch_ = nullptr;
    event->accept();
}

// ---- slots ----

Picture frmCaptureOnly::picture(int slot) const
{
    // Whoever asks for a slot's picture (filing, the viewer) gets it even while a visit
    // is still loading.
    slotLoad_->finishNow();
    return holders_[slot]->picture();
}

void frmCaptureOnly::setPicture(int slot, const Picture& picture)
{
    if (slot == 0)
        endScreenShapes();
    removeSlotLabel(slot);
    if (picture.holdsPicture())
        holders_[slot]->setPicture(picture);
    else
        holders_[slot]->clearPicture();
    // Once the slot's records have followed the picture (a new picture clears its teeth).
    QMetaObject::invokeMethod(
        this, [this, slot] { showSlotTeeth(slot); }, Qt::QueuedConnection);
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

void frmCaptureOnly::loadSlotPictures(const QMap<int, QString>& files)
{
    slotLoad_->cancel();
    slotLoadSlots_ = files.keys();
    slotLoadRecipes_ = slotRecipes(files.values());
    slotLoad_->start(files.values(), slotViewSize(), workstation_.pictureMemoryLimit());
    // A batch that takes long shows it; most visits arrive before anyone notices.
    QTimer::singleShot(kBusyAfterMs, this, [this] {
        if (slotLoad_->isRunning())
            setCursor(Qt::BusyCursor);
    });
}

QSize frmCaptureOnly::slotViewSize() const
{
    // Every slot shows the same size; the larger of the two slot sizes covers both.
    return holders_[1]->size() * devicePixelRatioF();
}

void frmCaptureOnly::deselectSlot(int slot)
{
    if (slot < 1 || slot > CaptureSlots::kLastSlot)
        return;
    if (workstation_.capture.Pic_Sel[slot])
        slots_.toggleSelection(slot);
    else
        setHighlight(slot, false);
}

void frmCaptureOnly::labelSlot(int slot, const QString& text)
{
    if (slot < 0 || slot > CaptureSlots::kLastSlot || !holders_[slot]->holdsPicture())
        return;
    // The name sits on the holder, never in the picture, so it goes into no file, view,
    // drag or print; light text on a dark band reads on any picture.
    PictureBox* box = holders_[slot];
    auto* label = box->findChild<QLabel*>(QStringLiteral("filedNameLabel"), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(box);
        label->setObjectName(QStringLiteral("filedNameLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(
            QStringLiteral("QLabel { color: white; background-color: rgba(0, 0, 0, 170); padding: 0 3px; }"));
    }
    QFont font(settings_.Font_Name);
    font.setBold(true);
    label->setFont(font);
    label->setText(text);
    // 10 twips in from the holder's corner, as wide as the holder leaves; the small slots
    // show the name whole in a smaller font.
    const int inset = qMax(1, twipsToPixels(10));
    fitLabelOnHolder(label, QPoint(inset, inset), inset);
    label->show();
}

void frmCaptureOnly::removeSlotLabel(int slot)
{
    if (auto* label = holders_[slot]->findChild<QLabel*>(QStringLiteral("filedNameLabel"), Qt::FindDirectChildrenOnly))
        label->hide();
}

void frmCaptureOnly::Form_Clear()
{
    slotLoad_->cancel();
    slots_.Form_Clear(today());
}

void frmCaptureOnly::Form_Clear2()
{
    slotLoad_->cancel();
    slots_.Form_Clear2(today());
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

void frmCaptureOnly::showInLargeView(const Picture& picture)
{
    setPicture(CaptureSlots::kLargeView, picture);
    undo_.clear();
    bringVideoToFront(false);
}

QList<Picture> frmCaptureOnly::viewerPictures(const QList<Picture>& bookmarks)
{
    return slots_.viewerPictures(bookmarks);
}

void frmCaptureOnly::handOverToViewer()
{
    const bool bookmarkOpen = workstation_.globals.BookMark_Open != 0;
    const QList<Picture> bookmarks =
        bookmarkOpen && links_.selectedBookmarkPictures ? links_.selectedBookmarkPictures() : QList<Picture>();
    const QList<Picture> pictures = slots_.viewerPictures(bookmarks);
    if (pictures.isEmpty())
        return;
    BookmarksAside aside(workstation_.globals, links_.showBookmarks);
    if (links_.showViewer)
        links_.showViewer(pictures);
    else
        frmPicShow::showLaidOut(workstation_, pictures, this);
    // What was measured in the viewer shows on the slots and the large view too.
    refreshMeasureMarks(workstation_, QList<PictureBox*>(holders_.begin(), holders_.end()));
}

void frmCaptureOnly::slotDropped(int slot, PictureBox* source)
{
    if (source)
        slots_.dropOnSlot(slot, source->picture(), workMode_);
}

} // namespace ortivue
