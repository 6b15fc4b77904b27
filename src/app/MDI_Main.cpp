/*
 * The settings frame window: it builds two menus whose entries call its own handlers, opens the
 * user settings form and a live preview as subwindows of its MDI area, and hands over to the board
 * or the capture window through the optional links before hiding itself. The live preview is
 * tracked by two pointers plus the workstation flag BoardSetup_On. showLivePreview sets all three,
 * and either the frame's destroyed signal or closeLivePreview clears them. Each entry that leaves
 * the frame, and closing the frame, closes the preview first. A skin picture, when one is found,
 * is restretched over the area on every resize by the event filter.
 */
#include "app/MDI_Main.h"

#include "workstation/Workstation.h"
#include "app/frmCaptureSetup.h"
#include "app/frmMainPic.h"
#include "workstation/SkinFiles.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace ortivue {

MDI_Main::MDI_Main(Workstation& workstation, Links links, QWidget* parent)
    : QMainWindow(parent)
    , workstation_(workstation)
    , links_(std::move(links))
    , area_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MDI_Main"));
    setWindowTitle(QStringLiteral("Ortivue II"));
    setCentralWidget(area_);
    // An empty path means no skin: the filter is never installed, background_ stays null, and the
    // area keeps its default background.
    if (const QString skin = skinPicturePath(workstation_.dataDir(), QStringLiteral("켑쳐")); !skin.isEmpty()) {
        background_ = QPixmap(skin);
        area_->installEventFilter(this);
    }
    buildMenus();
    resize(1024, 768);
}

MDI_Main::~MDI_Main()
{
    // The preview frame dies with the frame's children, after this object is gone;
    // its farewell must not reach back into it.
    if (livePreviewFrame_)
        livePreviewFrame_->disconnect(this);
}

// Names the action, connects it to the member handler with this frame as receiver, and returns it
// so callers can disable the entry.
QAction* MDI_Main::addEntry(QMenu* menu, const char* name, const QString& caption, void (MDI_Main::*handler)())
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void MDI_Main::buildMenus()
{
    QMenu* basic = menuBar()->addMenu(QStringLiteral("기본설정"));
    basic->setObjectName(QStringLiteral("Menu_W_Def"));
    addEntry(basic, "Menu_W_User", QStringLiteral("사용자 등록"), &MDI_Main::Menu_W_User_Click);
    basic->addSeparator();
    QMenu* board = basic->addMenu(QStringLiteral("켑처보드설정"));
    board->setObjectName(QStringLiteral("Menu_W_Board"));
    // The device and image entries need the preview factory as well as their own link, because
    // both handlers open the preview first.
    const bool hasPreview = bool(links_.makeLivePreview);
    addEntry(board, "Menu_W_Device", QStringLiteral("Dvice 설정"), &MDI_Main::Menu_W_Device_Click)
        ->setEnabled(hasPreview && bool(links_.runDeviceSettings));
    addEntry(board, "Menu_W_Image", QStringLiteral("Image 설정"), &MDI_Main::Menu_W_Image_Click)
        ->setEnabled(hasPreview && bool(links_.runImageSettings));
    basic->addSeparator();
    addEntry(basic, "Menu_W_End", QStringLiteral("작업종료"), &MDI_Main::Menu_W_End_Click);

    QMenu* program = menuBar()->addMenu(QStringLiteral("프로그램"));
    program->setObjectName(QStringLiteral("Menu_W_Program"));
    addEntry(program, "Menu_W_P_Ortivue", QStringLiteral("Ortivue"), &MDI_Main::Menu_W_P_Ortivue_Click)
        ->setEnabled(bool(links_.showBoard));
    addEntry(program, "Menu_W_P_Capture", QStringLiteral("화상켑쳐"), &MDI_Main::Menu_W_P_Capture_Click)
        ->setEnabled(bool(links_.showCapture));
    addEntry(program, "Menu_W_P_Scan", QStringLiteral("스켄작업"), &MDI_Main::Menu_W_P_Scan_Click)
        ->setEnabled(bool(links_.showCapture));
    addEntry(program, "Menu_W_P_Ardenta", QStringLiteral("회사소개"), &MDI_Main::Menu_W_P_Ardenta_Click);
}

void MDI_Main::Menu_W_User_Click()
{
    // One settings form: a second click brings it to the front.
    if (userSettingsFrame_) {
        area_->setActiveSubWindow(userSettingsFrame_);
        userSettingsFrame_->raise();
        return;
    }
    auto* form = new frmCaptureSetup(workstation_);
    // The form's finished signal closes the frame, and WA_DeleteOnClose then deletes it. The
    // QPointer reads null afterwards, so the next click builds a fresh form.
    QMdiSubWindow* frame = area_->addSubWindow(form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &frmCaptureSetup::finished, frame, &QMdiSubWindow::close);
    userSettingsFrame_ = frame;
    frame->show();
    // Centred in the frame, as the form places itself.
    const QRect area = area_->viewport()->rect();
    // Example: a 1000x700 viewport and a 400x300 frame give (300, 200). A frame wider or taller
    // than the viewport is clamped to 0 on that axis.
    frame->move(qMax(0, (area.width() - frame->width()) / 2), qMax(0, (area.height() - frame->height()) / 2));
}

void MDI_Main::showLivePreview()
{
    // BoardSetup_On is the only guard against a second preview, and it is workstation-wide state
    // that other code can read.
    if (workstation_.globals.BoardSetup_On || !links_.makeLivePreview)
        return;
    workstation_.globals.BoardSetup_On = kTrue;
    livePreview_ = links_.makeLivePreview(area_);
    livePreviewFrame_ = area_->addSubWindow(livePreview_);
    livePreviewFrame_->setAttribute(Qt::WA_DeleteOnClose);
    // Runs when the subwindow is closed from its own frame and deleted. It resets the pointers and
    // the flag so no handler touches a deleted widget.
    connect(livePreviewFrame_, &QObject::destroyed, this, [this] {
        livePreview_ = nullptr;
        livePreviewFrame_ = nullptr;
        workstation_.globals.BoardSetup_On = kFalse;
    });
    livePreviewFrame_->show();
}

void MDI_Main::closeLivePreview()
{
    if (!workstation_.globals.BoardSetup_On)
        return;
    if (livePreviewFrame_) {
        QMdiSubWindow* frame = livePreviewFrame_;
        livePreviewFrame_ = nullptr;
        livePreview_ = nullptr;
        // Disconnecting first keeps the destroyed handler from running again on state this method
        // resets itself. This path also clears Live_On, which the destroyed handler leaves alone.
        frame->disconnect(this);
        frame->close();
    }
    workstation_.globals.BoardSetup_On = kFalse;
    workstation_.captureOptions.Live_On = kFalse;
}

void MDI_Main::Menu_W_Device_Click()
{
    showLivePreview();
    if (livePreview_ && links_.runDeviceSettings) {
        links_.runDeviceSettings(livePreview_);
        // livePreview_ is tested again because the destroyed handler nulls it if the preview went
        // away during the settings run.
        if (livePreview_ && links_.liveImage)
            links_.liveImage(livePreview_, true);
    }
}

void MDI_Main::Menu_W_Image_Click()
{
    showLivePreview();
    if (livePreview_ && links_.runImageSettings)
        links_.runImageSettings(livePreview_);
}

void MDI_Main::Menu_W_End_Click()
{
    close();
}

void MDI_Main::Menu_W_P_Ortivue_Click()
{
    closeLivePreview();
    if (links_.showBoard)
        links_.showBoard();
    hide();
}

void MDI_Main::Menu_W_P_Capture_Click()
{
    closeLivePreview();
    // Must be set before showCapture, which reads Open_Mode; the scan entry uses 1.
    workstation_.globals.Open_Mode = 0;
    if (links_.showCapture)
        links_.showCapture();
    hide();
}

void MDI_Main::Menu_W_P_Scan_Click()
{
    closeLivePreview();
    workstation_.globals.Open_Mode = 1;
    if (links_.showCapture)
        links_.showCapture();
    hide();
}

void MDI_Main::Menu_W_P_Ardenta_Click()
{
    // No parent, deleted on close; each click opens another window.
    auto* about = new frmMainPic(workstation_.dataDir());
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

// Each resize scales from the unscaled background_, so repeated resizes do not degrade the
// picture.
bool MDI_Main::eventFilter(QObject* watched, QEvent* event)
{
    // The panel picture is stretched over the whole frame rather than tiled.
    if (watched == area_ && event->type() == QEvent::Resize && !background_.isNull())
        area_->setBackground(QBrush(background_.scaled(area_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return QMainWindow::eventFilter(watched, event);
}

void MDI_Main::closeEvent(QCloseEvent* event)
{
    closeLivePreview();
    // With a comparison board in the program the frame hands over to it; without
    // one, closing the frame ends the program.
    if (links_.showBoard) {
        links_.showBoard();
        // Ignoring the event keeps the frame object alive; it is only hidden.
        event->ignore();
        hide();
        return;
    }
    event->accept();
}

} // namespace ortivue
