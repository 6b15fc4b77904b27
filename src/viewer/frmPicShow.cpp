/*
 * A frameless, full-screen modal viewer with a fixed array of picture boxes, Leadshow_, and a
 * centre box, ShowTemp_, for the slideshow. The caller sets PicShow_Count in the globals and
 * copies pictures into TempLead_. Iq_Pic_In and Show_Setting then lay the pictures out side by
 * side; there a left click enlarges one, and dragging draws red strokes on a single or enlarged
 * picture. Alternatively, Pic_Show starts a timer-driven PicShowSequence over the same list. The
 * top info panel saves the shown picture under another name. Enter, Return and Escape close the
 * window from any control, and hiding the window stops the slideshow.
 */
#include "viewer/frmPicShow.h"
#include "viewer/PictureMeasureTool.h"

#include "history/PictureHistory.h"

#include "workstation/QualityFactor.h"
#include "workstation/Workstation.h"
#include "platform/ask/Asker.h"
#include "platform/files/OutputFile.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureDrawing.h"
#include "platform/picture/PictureFile.h"
#include "viewer/PicShowLayout.h"
#include "viewer/PicShowSave.h"
#include "widgets/PictureBox.h"
#include "widgets/Transitions.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace ortivue {

namespace {
// Height of the info panel, converted to pixels on each resize.
constexpr int kInfoPanelTwips = 585;
constexpr int kStrokeWidthPixels = 3;
constexpr quint32 kStrokeRed = 0x0000FF; // red 255, green 0, blue 0
constexpr int kSlideshowTransitionMs = 1200;

// keyPressEvent and the event filter on the boxes and panel controls both use this test.
bool isClosingKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
}
} // namespace

frmPicShow::frmPicShow(Workstation& workstation, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), workstation_(workstation)
{
    setWindowTitle(QStringLiteral("확대"));
    setModal(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // Each box captures its index, so its mouse signals reach the handlers with it. All boxes
    // start hidden.
    for (size_t k = 0; k < Leadshow_.size(); ++k) {
        auto* box = new PictureBox(this);
        box->hide();
        const int index = static_cast<int>(k);
        connect(box, &PictureBox::mouseDown, this,
                [this, index](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF position) {
                    boxMouseDown(index, button, position);
                });
        connect(box, &PictureBox::mouseMove, this,
                [this, index](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF position) {
                    boxMouseMove(index, buttons, position);
                });
        connect(box, &PictureBox::mouseUp, this,
                [this, index](Qt::MouseButton button, Qt::KeyboardModifiers, QPointF) { boxMouseUp(index, button); });
        box->installEventFilter(this);
        Leadshow_[k] = box;
        // Installed after the window's filter, so it sees the box's mouse first while measuring.
        measureTools_[k] = new PictureMeasureTool(workstation_, box);
    }
    ShowTemp_ = new PictureBox(this);
    ShowTemp_->hide();
    // The centre box gets only the closing-key filter, with no mouse handlers.
    ShowTemp_->installEventFilter(this);

    buildInfoPanel();

    Timer1_ = new QTimer(this);
    Timer1_->setInterval(PicShowSequence::kIntervalMs);
    connect(Timer1_, &QTimer::timeout, this, &frmPicShow::Timer1_Timer);

    // Loaded: the whole screen, the title folder as the save folder.
    if (QScreen* screen = this->screen())
        setGeometry(screen->geometry());
    Com_W_Path_->setText(workstation_.globals.Title_Path);
    Com_W_Path_->setEnabled(false); // until a folder dialog is linked
}

frmPicShow::~frmPicShow() = default;

void frmPicShow::setFolderDialog(std::function<void()> dialog)
{
    folderDialog_ = std::move(dialog);
    // An empty function disables the folder button again.
    Com_W_Path_->setEnabled(bool(folderDialog_));
}

void frmPicShow::buildInfoPanel()
{
    Pan_W_Inf_ = new QFrame(this);
    Pan_W_Inf_->setFrameShape(QFrame::Panel);
    Pan_W_Inf_->setFrameShadow(QFrame::Raised);
    Pan_W_Inf_->setAutoFillBackground(true);
    // The window's black must not reach the panel: a palette taken as it is from the
    // application sets no role of its own, so every role is set here.
    const QPalette standard = QApplication::palette();
    QPalette panel = Pan_W_Inf_->palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            panel.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                           standard.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
    Pan_W_Inf_->setPalette(panel);
    Pan_W_Inf_->hide();

    Com_W_Save_ = new QPushButton(QStringLiteral("다른 이름으로 저장"), Pan_W_Inf_);
    Com_W_Path_ = new QPushButton(Pan_W_Inf_);
    fileNameLabel_ = new QLabel(QStringLiteral("FileName"), Pan_W_Inf_);
    Text_W_File_ = new QLineEdit(Pan_W_Inf_);
    Com_W_Adjust_ = new QPushButton(QStringLiteral("조정"), Pan_W_Inf_);
    // Enter belongs to the window (it closes the viewer), never to a default button.
    for (QPushButton* button : {Com_W_Save_, Com_W_Path_, Com_W_Adjust_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* row = new QHBoxLayout(Pan_W_Inf_);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(Com_W_Save_);
    row->addWidget(Com_W_Path_, 1);
    row->addWidget(fileNameLabel_);
    row->addWidget(Text_W_File_, 1);
    row->addWidget(Com_W_Adjust_);

    // Filtered so the closing keys are caught even when a panel control has focus.
    for (QWidget* widget : {static_cast<QWidget*>(Pan_W_Inf_), static_cast<QWidget*>(Com_W_Save_),
                            static_cast<QWidget*>(Com_W_Path_), static_cast<QWidget*>(fileNameLabel_),
                            static_cast<QWidget*>(Text_W_File_), static_cast<QWidget*>(Com_W_Adjust_)})
        widget->installEventFilter(this);

    connect(Com_W_Save_, &QPushButton::clicked, this, &frmPicShow::saveUnderAnotherName);
    connect(Com_W_Path_, &QPushButton::clicked, this, &frmPicShow::chooseSaveFolder);
    connect(Com_W_Adjust_, &QPushButton::clicked, this, &frmPicShow::adjustShown);
}

void frmPicShow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The panel spans the full width along the top of the window.
    Pan_W_Inf_->setGeometry(0, 0, width(), twipsToPixels(kInfoPanelTwips));
}

void frmPicShow::hideEvent(QHideEvent* event)
{
    // A hidden viewer is closed: its slideshow stops with it.
    Timer1_->stop();
    QDialog::hideEvent(event);
}

QSizeF frmPicShow::windowTwips() const
{
    return QSizeF(pixelsToTwips(width()), pixelsToTwips(height()));
}

// The count comes from the workstation globals, which whoever fills the viewer sets.
int frmPicShow::count() const { return workstation_.globals.PicShow_Count; }

void frmPicShow::letEventsRun() { QCoreApplication::processEvents(); }

void frmPicShow::showLaidOut(Workstation& workstation, const QList<Picture>& pictures, QWidget* parent,
                             const QStringList& files)
{
    // Set before the copies go in, because Iq_Pic_In and Show_Setting read it through count().
    workstation.globals.PicShow_Count = qint16(pictures.size());
    frmPicShow viewer(workstation, parent);
    viewer.setPictureFiles(files);
    for (int i = 0; i < pictures.size(); ++i)
        viewer.TempLead().insertCopy(i, pictures[i]);
    // The boxes must hold their pictures before Show_Setting sizes each box from its picture.
    viewer.Iq_Pic_In();
    viewer.Show_Setting();
    viewer.exec();
}

void frmPicShow::Iq_Pic_In()
{
    // Does its work only while a copy is pending, and clears the flag so a second call does
    // nothing.
    if (!copyPending_)
        return;
    copyPending_ = false;
    if (count() <= 0) {
        hide();
        return;
    }
    // At most kMaxPictures boxes are filled, and TempLead_ must hold at least that many entries.
    for (int k = 0; k < count() && k < PicShowLayout::kMaxPictures; ++k)
        Leadshow_[static_cast<size_t>(k)]->setPicture(TempLead_.at(k));
}

void frmPicShow::Show_Setting()
{
    // Clicks are ignored during layout, because letEventsRun can deliver them midway.
    interaction_ = false;
    for (PictureBox* box : Leadshow_)
        box->hide();
    letEventsRun();
    const int n = count();
    // The info panel shows only for zero or one picture.
    Pan_W_Inf_->setVisible(n <= 1);
    // Counts above kMaxPictures lay out nothing and leave every box hidden.
    if (n >= 1 && n <= PicShowLayout::kMaxPictures) {
        const PicShowLayout layout(windowTwips());
        QList<Picture> pictures;
        QList<QSize> sizes;
        for (int k = 0; k < n; ++k) {
            PictureBox* box = Leadshow_[static_cast<size_t>(k)];
            box->setGeometry(twipsRect(layout.boxRect(n, k, box->picture().size()).toRect()));
            pictures << box->picture();
            // Sizes are in device pixels. For example, a 640×480 box at ratio 1.5 asks for
            // 960×720.
            sizes << box->size() * devicePixelRatioF();
        }
        // Decoded side by side before the boxes paint one after the other.
        PictureBatchLoad::prepareViews(pictures, sizes);
        for (int k = 0; k < n; ++k) {
            Leadshow_[static_cast<size_t>(k)]->show();
            letEventsRun();
        }
    }
    Pan_W_Inf_->raise();
    interaction_ = true;
    offerMeasuring();
}

void frmPicShow::offerMeasuring()
{
    for (int k = 0; k < int(measureTools_.size()); ++k)
        measureTools_[static_cast<size_t>(k)]->setAvailable(interaction_ && !sequence_ && k < count() &&
                                                            isStrokeBox(k));
}

void frmPicShow::Pic_Show()
{
    const PicShowLayout layout(windowTwips());
    // Box 0 fills the window as the background, and ShowTemp_ sits centred on top. Both start on
    // the first picture.
    PictureBox* background = Leadshow_[0];
    background->setFitMode(FitMode::KeepAspect);
    // Auto-repaint is off, so these boxes paint only through the explicit repaint calls.
    background->setAutoRepaint(false);
    background->setGeometry(rect());
    background->setPicture(TempLead_.at(0));
    background->show();
    background->repaintView();

    ShowTemp_->setAutoRepaint(false);
    ShowTemp_->setTransitionDuration(kSlideshowTransitionMs);
    background->setTransitionDuration(kSlideshowTransitionMs);
    ShowTemp_->setPicture(TempLead_.at(0));
    ShowTemp_->setGeometry(twipsRect(layout.singleRect(ShowTemp_->picture().size()).toRect()));
    ShowTemp_->show();
    ShowTemp_->raise();
    ShowTemp_->repaintWithTransition(kFadeTransition);

    // Having a sequence is what marks slideshow mode for Timer1_Timer and offerMeasuring.
    sequence_.emplace(count());
    offerMeasuring();
    Timer1_->start();
    Pan_W_Inf_->setVisible(count() <= 1);
    Pan_W_Inf_->raise();
}

void frmPicShow::Timer1_Timer()
{
    if (!sequence_)
        return;
    const SlideshowStep step = sequence_->tick();
    // A step that points past TempLead_ shows nothing. The sequence restarts after the caption is
    // set.
    const bool shown = step.backgroundEntry < TempLead_.count() && step.centreEntry < TempLead_.count();
    if (shown) {
        Leadshow_[0]->setPicture(TempLead_.at(step.backgroundEntry));
        Leadshow_[0]->repaintWithTransition(step.backgroundEffect);
        letEventsRun();
        const PicShowLayout layout(windowTwips());
        ShowTemp_->setPicture(TempLead_.at(step.centreEntry));
        // Sized before the repaint, so that the transition runs in the final box.
        ShowTemp_->setGeometry(twipsRect(layout.singleRect(ShowTemp_->picture().size()).toRect()));
        ShowTemp_->repaintWithTransition(step.centreEffect);
        letEventsRun();
    }
    setWindowTitle(step.caption);
    if (!shown)
        sequence_->restart();
}

bool frmPicShow::isStrokeBox(int index) const
{
    // Strokes go on the enlarged picture, or on box 0 when only one picture is shown.
    return enlarged_ ? index == enlargedIndex_ : (count() == 1 && index == 0);
}

void frmPicShow::boxMouseDown(int index, Qt::MouseButton button, QPointF position)
{
    if (!interaction_)
        return;
    PictureBox* box = Leadshow_[static_cast<size_t>(index)];
    if (button == Qt::LeftButton) {
        // With several pictures, the first left click enlarges one. Once a picture is enlarged or
        // alone, a click starts a stroke at that point.
        if (count() > 1 && !enlarged_) {
            enlarge(index);
        } else if (isStrokeBox(index)) {
            box->setPointer(Qt::CrossCursor);
            previousPoint_ = position;
            currentPoint_ = position;
        }
    } else if (button == Qt::RightButton) {
        // A right click steps back: an enlarged picture returns to the layout, otherwise the
        // viewer closes.
        if (enlarged_)
            restore(true);
        else
            hide();
    }
}

void frmPicShow::boxMouseMove(int index, Qt::MouseButtons buttons, QPointF position)
{
    // A null previousPoint_, as left by enlarge or restore, means no stroke is under way, so moves
    // draw nothing until a new left press.
    if (!interaction_ || !(buttons & Qt::LeftButton) || !isStrokeBox(index) || previousPoint_.isNull())
        return;
    PictureBox* box = Leadshow_[static_cast<size_t>(index)];
    box->setPointer(Qt::CrossCursor);
    // Three pixels on screen, whatever the picture's own scale.
    PictureDrawing pen;
    pen.penColour = kStrokeRed;
    pen.penStyle = Qt::SolidLine;
    pen.mode = DrawingMode::Copy;
    pen.transparentFill = true;
    pen.penWidth =
        std::max(1, static_cast<int>(std::lround(kStrokeWidthPixels * box->viewMapping().picturePixelsPerBoxPixel())));
    box->drawShape(pen, DrawingShape::line(previousPoint_, position));
    currentPoint_ = position;
    // Both points move on, so the next move continues the line from here.
    previousPoint_ = position;
}

void frmPicShow::boxMouseUp(int index, Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        Leadshow_[static_cast<size_t>(index)]->setPointer(Qt::ArrowCursor);
}

void frmPicShow::enlarge(int index)
{
    enlarged_ = true;
    enlargedIndex_ = index;
    PictureBox* box = Leadshow_[static_cast<size_t>(index)];
    // The laid-out rect is kept so restore can put the box back.
    savedBox_ = box->geometry();
    // A stroke from before must not continue on the newly enlarged picture.
    previousPoint_ = currentPoint_ = QPointF();
    // Every laid-out box hides first, then the chosen one alone is resized and shown.
    for (int k = 0; k < count() && k < PicShowLayout::kMaxPictures; ++k)
        Leadshow_[static_cast<size_t>(k)]->hide();
    const PicShowLayout layout(windowTwips());
    box->setGeometry(twipsRect(layout.singleRect(box->picture().size()).toRect()));
    box->show();
    letEventsRun();
    // The panel shows while a picture is enlarged, so that picture is the first visible box when
    // saving.
    Pan_W_Inf_->show();
    Pan_W_Inf_->raise();
    offerMeasuring();
}

void frmPicShow::restore(bool resetStroke)
{
    enlarged_ = false;
    // Both calls here pass true.
    if (resetStroke)
        previousPoint_ = currentPoint_ = QPointF();
    // Only the enlarged box changed geometry, so only that box is put back.
    Leadshow_[static_cast<size_t>(enlargedIndex_)]->setGeometry(savedBox_);
    for (int k = 0; k < count() && k < PicShowLayout::kMaxPictures; ++k)
        Leadshow_[static_cast<size_t>(k)]->show();
    // Enlarging happens only with several pictures, and then the layout shows no info panel, so
    // the panel hides again.
    Pan_W_Inf_->hide();    offerMeasuring();
}

void frmPicShow::mousePressEvent(QMouseEvent* event)
{
    // These are clicks outside every box: a left click shows the panel, and a right click steps
    // back or closes.
    if (!interaction_)
        return;
    if (event->button() == Qt::LeftButton) {
        Pan_W_Inf_->show();
        Pan_W_Inf_->raise();
    } else if (event->button() == Qt::RightButton) {
        if (enlarged_)
            restore(true);
        else
            hide();
    }
}

void frmPicShow::keyPressEvent(QKeyEvent* event)
{
    if (isClosingKey(event)) {
        hide();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmPicShow::eventFilter(QObject* watched, QEvent* event)
{
    // Keys reach the window before its controls: Enter in the file name closes too.
    if (event->type() == QEvent::KeyPress && isClosingKey(static_cast<QKeyEvent*>(event))) {
        hide();
        // The key is consumed, so the control never sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPicShow::saveUnderAnotherName()
{
    const QString name = Text_W_File_->text().trimmed();
    if (name.isEmpty()) {
        workstation_.asker().tell(QStringLiteral("저장할 화일 이름을 FileName 칸에 입력하세요."),
                                  QStringLiteral("다른 이름으로 저장"), AskIcon::Information);
        Text_W_File_->setFocus();
        return;
    }
    const int quality = qualityFactorFromSetting(workstation_.Setup(497));

    PictureBox* box = Leadshow_[0];
    // Saves the first visible box in index order, falling back to box 0.
    for (PictureBox* candidate : Leadshow_)
        if (!candidate->isHidden()) {
            box = candidate;
            break;
        }
    // An empty box saves nothing and shows no message.
    if (!box->holdsPicture())
        return;

    bool refused = false;
    // When saveFilePath refuses the name, the output check is skipped. The save then fails with
    // the InvalidFilename code set below.
    const QString path = saveFilePath(Com_W_Path_->text(), name, &refused);
    // A link, FIFO or device of that name is never written through or replaced.
    if (const QString refusal = refused ? QString() : refuseUnsafeOutput(path); !refusal.isEmpty()) {
        workstation_.asker().tell(refusal);
        return;
    }
    // A file of that name is kept as a version before it is written over.
    int error = PictureError::InvalidFilename;
    QString problem;
    const Picture picture = box->picture();
    // replaceFile runs the writer on the target. problem may carry a note even on success, and
    // that note is added to the message.
    const bool saved = !refused
                       && PictureHistory::of(workstation_).replaceFile(
                           path, [&](const QString& target) { return savePictureKeepingBytes(picture, target, quality); },
                           AuditEntry{}, problem, error);
    if (saved)
        workstation_.asker().tell(QStringLiteral("화일 '") + path + QStringLiteral("'로 저장완료")
                                  + (problem.isEmpty() ? QString() : u'\n' + problem));
    else
        workstation_.asker().tell(problem.isEmpty() ? DecodeError(error) : problem);
}

void frmPicShow::chooseSaveFolder()
{
    // The folder chosen here holds for this opening of the viewer only.
    const QString remembered = workstation_.globals.Title_Path;
    // Title_Path holds the viewer's folder only while the dialog runs, since the dialog reads and
    // sets that global. The board's own folder is then put back.
    workstation_.globals.Title_Path = Com_W_Path_->text();
    workstation_.Pgm_Clear();
    if (folderDialog_)
        folderDialog_();
    Com_W_Path_->setText(workstation_.globals.Title_Path);
    workstation_.globals.Title_Path = remembered;
}

} // namespace ortivue
