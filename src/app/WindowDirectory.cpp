/*
 * Builds the program's windows when they are first needed and ties them together through the
 * callback links set in each window's Links struct, so windows reach one another only through this
 * class. The constructor takes the device settings and makes the device registry, camera module
 * and bookmark copies, then hands the capture window host its links. The board, main window, title
 * windows, bookmark window and image settings dialog are made on first request. Windows that
 * delete themselves on close are tracked by QPointer, which turns null when they go, so each show
 * method either raises the open window or makes a new one. Shared state passes through the
 * Workstation's program, capture and globals members.
 */
#include "app/WindowDirectory.h"

#include "app/MDI_Main.h"
#include "app/frmMainPic.h"
#include "workstation/Workstation.h"
#include "camera/Module_W_IC.h"
#include "capture/BookmarkCopies.h"
#include "capture/CapturePrintSelection.h"
#include "capture/CapturePrintSheet.h"
#include "capture/CaptureWindowHost.h"
#include "sharedslots/OrderedSlotLoad.h"
#include "capture/frmBookMark.h"
#include "capture/frmCaptureMemo.h"
#include "capture/frmPadientPic.h"
#include "capture/frmCaptureInset.h"
#include "capture/frmCaptureOnly.h"
#include "viewer/frmChtNoSer.h"
#include "report/frmCaptureReport.h"
#include "camera/frmCaptureBoardSetup.h"
#include "camera/frmImageSettings.h"
#include "camera/DeviceSettingsStore.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "platform/video/VideoControl.h"
#include "report/frmSpreadPreview.h"
#include "history/ShownRecipes.h"
#include "measure/MeasuredPictures.h"
#include "history/frmPictureHistory.h"
#include "records/frmPriorStudies.h"
#include "viewer/BoardPrintSheet.h"
#include "viewer/frmDentalTitle.h"
#include "viewer/frmDentalTitleIns.h"
#include "viewer/frmLargeTitleIn.h"
#include "viewer/frmTitlePath.h"
#include "viewer/frmOrtivue.h"
#include "platform/ask/Asker.h"
#include "widgets/PictureBox.h"

#include <QSettings>
#include <QTimer>

namespace ortivue {

// Members are initialized in header declaration order: deviceSettings_ is declared before
// cameraModule_, so *deviceSettings_ is valid when the camera module is built from it.
WindowDirectory::WindowDirectory(Workstation& workstation, std::unique_ptr<QSettings> deviceSettings)
    : workstation_(workstation)
    , deviceSettings_(std::move(deviceSettings))
    , devices_(std::make_unique<StandardDeviceRegistry>())
    , cameraModule_(std::make_unique<Module_W_IC>(workstation.dataDir(), *deviceSettings_, workstation.asker()))
    , bookmarkCopies_(std::make_unique<BookmarkCopies>())
{
    // Every link captures this, so the capture window's callbacks depend on this directory; the
    // destructor resets the capture window before its own members go.
    frmCaptureOnly::Links captureLinks;
    captureLinks.showBoard = [this] { board().show(); };
    captureLinks.boardDeselected = [this](int slot) { deselectOnBoard(slot); };
    // saveDialog_ guards the save dialog, so repeated clicks raise the one already open instead of
    // making a second.
    captureLinks.showSaveDialog = [this] { showCaptureDialog<frmCaptureInset>(saveDialog_); };
    captureLinks.showVisitPicker = [this] { showVisitPicker(true); };
    captureLinks.addToBookmarks = [this] { addToBookmarks(); };
    captureLinks.selectedBookmarkPictures = [this] { return selectedBookmarkPictures(); };
    captureLinks.showBookmarks = [this](bool visible) { showBookmarks(visible); };
    captureLinks.bookmarkDeselected = [this](int picture) { deselectBookmark(picture); };
    // The image settings dialog works on the camera last handed to it: the capture
    // window's while that window runs it.
    captureLinks.refreshImageSettings = [this](VideoControl& control) {
        // Kept in a QPointer, so if this control is destroyed before the dialog exists,
        // imageSettings() finds null and leaves the dialog's camera unset.
        imageSettingsCamera_ = &control;
        if (!imageSettings_)
            return; // made later, on this camera
        imageSettings_->setImagingControl(&control);
        imageSettings_->SetSlidersAndCheckboxes();
    };
    captureLinks.showReport = [this] { showCaptureReport(); };
    captureLinks.showTitleLibrary = [this] { showTitleWindow(); };
    captureLinks.showFolderDialog = [this] { showCaptureFolderDialog(); };
    captureLinks.openMemo = [this] { showCaptureMemo(); };
    captureLinks.makePatientPhoto = [this] { showPatientPhoto(); };
    captureLinks.printSelection = [this] { printCaptureSelection(); };
    captureLinks.showPictureHistory = [this](const QString& chartNo, const QString& path) {
        showPictureHistory(chartNo, path, captureWindow_->window());
    };
    captureWindow_ = std::make_unique<CaptureWindowHost>(workstation_, *devices_, *deviceSettings_,
                                                         std::move(captureLinks));
}

WindowDirectory::~WindowDirectory()
{
    // The windows use the camera module and the device list: they go first.
    delete bookmarks_;
    delete titleWindow_;
    delete titleSaveWindow_;
    // The unique_ptr members not reset here (camera module, device registry, settings) are
    // destroyed after this body, in reverse declaration order, so they outlive every window closed
    // above.
    board_.reset();
    captureWindow_.reset();
    mainWindow_.reset();
}

// Any non-empty stored video source counts as a choice and leaves it alone. Otherwise a temporary
// VideoControl over the device registry tries the test camera's name, and the camera module stores
// that control's settings only if the name was accepted.
void WindowDirectory::chooseTestCameraWhenNoneStored()
{
    if (!DeviceSettingsStore(*deviceSettings_).read(DeviceSettingsStore::kVideoSource).isEmpty())
        return;
    VideoControl control(*devices_);
    if (control.setDeviceName(TestCameraHardware::deviceName()))
        cameraModule_->SaveDeviceSettings(control);
}

// Made once; later calls return the same window.
MDI_Main& WindowDirectory::mainWindow()
{
    if (mainWindow_)
        return *mainWindow_;
    MDI_Main::Links links;
    links.showBoard = [this] { board().show(); };
    links.showCapture = [this] { captureWindow_->show(); };
    links.makeLivePreview = [this](QWidget* parent) { return makeLivePreview(parent); };
    // The preview handed back is the widget made by makeLivePreview, which is why the static_cast
    // to frmCaptureBoardSetup holds here and in the two links below.
    links.runDeviceSettings = [](QWidget* preview) {
        static_cast<frmCaptureBoardSetup*>(preview)->DoDeviceSettings();
    };
    links.runImageSettings = [](QWidget* preview) {
        static_cast<frmCaptureBoardSetup*>(preview)->DoImageSettings();
    };
    links.liveImage = [](QWidget* preview, bool on) { static_cast<frmCaptureBoardSetup*>(preview)->LiveImage(on); };
    mainWindow_ = std::make_unique<MDI_Main>(workstation_, std::move(links));
    return *mainWindow_;
}

QWidget* WindowDirectory::makeLivePreview(QWidget* parent)
{
    // Calling imageSettings() here means that making a live preview also makes the image settings
    // dialog if it does not exist yet.
    auto* preview =
        new frmCaptureBoardSetup(*devices_, *cameraModule_, workstation_.asker(), imageSettings(), parent);
    // The connection's context is the preview itself, so it ends when the preview is destroyed;
    // each live on/off change is written to the capture options through truth().
    QObject::connect(preview, &frmCaptureBoardSetup::liveOnChanged, preview,
                     [this](bool on) { workstation_.captureOptions.Live_On = truth(on); });
    return preview;
}

// The capture window's dialogs are shown without waiting, belong to the window (they
// close with it) and are unloaded when closed. Each exists once: a second click brings
// the open one to the front (two save dialogs could file the same slots twice).
template <typename Dialog> void WindowDirectory::showCaptureDialog(QPointer<QWidget>& open)
{
    frmCaptureOnly* window = captureWindow_->window();
    if (!window)
        return;
    // A dialog deleted on close leaves the QPointer null, so a new one is made here.
    if (!open) {
        auto* dialog = new Dialog(workstation_, *window, window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        open = dialog;
    }
    open->show();
    open->raise();
    open->activateWindow();
}

// If the capture window handed over a camera before the dialog existed, the new dialog takes it at
// once; cameras handed over later reach it through refreshImageSettings.
frmImageSettings& WindowDirectory::imageSettings()
{
    if (!imageSettings_) {
        imageSettings_ = std::make_unique<frmImageSettings>(*cameraModule_, workstation_.asker());
        if (imageSettingsCamera_) {
            imageSettings_->setImagingControl(imageSettingsCamera_);
            imageSettings_->SetSlidersAndCheckboxes();
        }
    }
    return *imageSettings_;
}

// The report is modal and unloaded when it closes.
void WindowDirectory::showCaptureReport()
{
    // window() is null while the capture window has not been made, and then no report is shown.
    frmCaptureOnly* window = captureWindow_->window();
    if (!window)
        return;
    // Made on the stack: exec() blocks until the report closes, and the report is destroyed on
    // return.
    frmCaptureReport report(workstation_, *window, window);
    report.exec();
}

// The load-from-CD dialog is modal and delivers into the capture window's slots.
void WindowDirectory::showCaptureFolderDialog()
{
    frmCaptureOnly* window = captureWindow_->window();
    if (!window)
        return;
    frmTitlePath dialog(workstation_, *window, window);
    // Files chosen for the bookmarks replace what the bookmark window holds; that window is opened
    // first if it is not open.
    dialog.loadIntoBookmarks = [this](const QStringList& files) { showBookmarkWindow().replaceWithFiles(files); };
    dialog.exec();
}

// The memo dialog is modal and unloaded when it closes.
void WindowDirectory::showCaptureMemo()
{
    frmCaptureOnly* window = captureWindow_->window();
    if (!window)
        return;
    frmCaptureMemo memo(workstation_, window, window);
    memo.exec();
}

// The photo is the first selected slot's picture; without one nothing opens. Used again
// while the dialog is open, the dialog takes the picture selected now.
void WindowDirectory::showPatientPhoto()
{
    frmCaptureOnly* window = captureWindow_->window();
    if (!window)
        return;
    // With Choice::Selected, chosenSlots gives the user's selected slots, in the order the
    // function returns them.
    const QList<int> selected =
        CapturePrintSheet::chosenSlots(workstation_.capture, *window, CapturePrintSheet::Choice::Selected);
    if (selected.isEmpty())
        return;
    const Picture photo = window->slotPicture(selected.first());
    // An open photo dialog is reused, and only its picture is swapped.
    if (patientPhoto_) {
        patientPhoto_->Capture_Lead->setPicture(photo);
    } else {
        patientPhoto_ = new frmPadientPic(workstation_, photo, window);
        patientPhoto_->setAttribute(Qt::WA_DeleteOnClose);
    }
    patientPhoto_->show();
    patientPhoto_->raise();
}

void WindowDirectory::printCaptureSelection()
{
    frmCaptureOnly* window = captureWindow_->window();
    if (!window)
        return;
    // The callback receives the sheet built from the capture window's selection and previews it
    // modally; the sheet outlives exec(), so SourceSpread stays valid for the preview's whole
    // life. The PDF name is made from the current chart number, today's date and "print".
    runPrintSelection(workstation_, *window, [this, window](Sheet& sheet) {
        frmSpreadPreview preview(workstation_, window);
        preview.SourceSpread = &sheet;
        preview.setPdfName(workstation_.capture.Cur_ChtNo, QDate::currentDate(), QStringLiteral("print"));
        preview.exec();
    });
}

CaptureWindowHost& WindowDirectory::captureWindow()
{
    return *captureWindow_;
}

frmOrtivue& WindowDirectory::board()
{
    // Made once and kept until the destructor resets it.
    if (board_)
        return *board_;
    frmOrtivue::Links links;
    // The about panel greets the board's first load only: leaving the board without
    // clicking it away closes it, so it never covers the board on a later return.
    links.showCapture = [this] {
        closeIntro();
        captureWindow_->show();
    };
    links.showMain = [this] {
        closeIntro();
        mainWindow().showMaximized();
    };
    links.showTitleLibrary = [this] { showTitleWindow(); };
    links.showTitleSave = [this] { showTitleSaveWindow(); };
    links.chooseTitleFolder = [this] {
        // Call_Mode is set to 0 before the folder dialog opens; showTitleWindow reads 0 as "not
        // opened from capture".
        workstation_.program.Call_Mode = 0;
        frmTitlePath dialog(workstation_, board_.get());
        dialog.exec();
    };
    // intro_ is a QPointer and the panel deletes itself on close, so after the user clicks it away
    // closeIntro finds null and does nothing.
    links.showIntro = [this] {
        auto* intro = new frmMainPic(workstation_.dataDir());
        intro->setAttribute(Qt::WA_DeleteOnClose);
        intro->show();
        intro_ = intro;
    };
    links.printPreview = [this](const QList<BoardPrintCell>& cells) {
        // The cells' files are gathered once, so the recipes and the measurement overlays are
        // looked up for the same files that the sheet prints.
        QStringList files;
        for (const BoardPrintCell& cell : cells)
            files << cell.file;
        Sheet sheet = boardPrintSheet(cells, ShownRecipes::recipesFor(workstation_, files),
                                      MeasuredPictures::overlaysFor(workstation_, files));
        frmSpreadPreview preview(workstation_, board_.get());
        preview.SourceSpread = &sheet;
        // The board preview has no chart number, so the PDF name gets an empty one.
        preview.setPdfName({}, QDate::currentDate(), QStringLiteral("board"));
        preview.exec();
    };
    links.captureDeselected = [this](int slot) { deselectInCapture(slot); };
    // Ending the program closes the capture window first, which asks about unfiled pictures.
    links.mayEndProgram = [this] {
        frmCaptureOnly* capture = captureWindow_->window();
        // With no capture window the program may end at once; otherwise the result is whether that
        // window agreed to close.
        return !capture || capture->close();
    };
    links.showVisitPicker = [this] { showVisitPicker(false); };
    links.selectedBookmarkPictures = [this] { return selectedBookmarkPictures(); };
    links.showBookmarks = [this](bool visible) { showBookmarks(visible); };
    links.closeBookmarks = [this] { closeBookmarks(); };
    links.bookmarkDeselected = [this](int picture) { deselectBookmark(picture); };
    links.showPictureHistory = [this](const QString& chartNo, const QString& path) {
        showPictureHistory(chartNo, path, board_.get());
    };
    links.showPriorStudies = [this](const QString& chartNo) { showPriorStudies(chartNo, board_.get()); };
    links.showInBookmarks = [this](const QStringList& paths) { showBookmarkWindow().replaceWithFiles(paths); };
    board_ = std::make_unique<frmOrtivue>(workstation_, std::move(links));
    return *board_;
}

void WindowDirectory::closeIntro()
{
    // close() on the panel triggers its WA_DeleteOnClose, which clears intro_.
    if (intro_)
        intro_->close();
}

frmDentalTitle& WindowDirectory::showTitleWindow()
{
    // titleWindow_ is a QPointer, so a window that was deleted reads as null and a new one is
    // made.
    if (!titleWindow_) {
        frmDentalTitle::Links links;
        // board() makes the board if it is not loaded yet, so delivering titles can load it.
        links.loadOntoBoard = [this](const QStringList& entries) { board().loadTitlePictures(entries); };
        links.loadIntoCapture = [this](const QStringList& entries) {
            // With no capture window the entries are not delivered anywhere.
            if (frmCaptureOnly* window = captureWindow_->window())
                loadTitleIntoReferenceSlots(workstation_, *window, entries);
        };
        // Runs after the title window's own menu has returned, since the window goes first.
        links.attachSmallTitle = [this](bool fromCapture) {
            // The zero-delay timer with the board as context runs this on a later pass of the
            // event loop, after the title window's menu has returned, and never if the board is
            // gone. The title window is deleted, the attach dialog runs modally, and
            // showTitleWindow then makes a new window; its Call_Mode flag is replaced by the
            // fromCapture value that was captured.
            QTimer::singleShot(0, &board(), [this, fromCapture] {
                delete titleWindow_;
                frmLargeTitleIn attach(workstation_);
                attach.exec();
                showTitleWindow().setOpenedFromCapture(fromCapture);
            });
        };
        titleWindow_ = new frmDentalTitle(workstation_, std::move(links));
    }
    // Set on every call, so an open window switches its delivery to the caller that set Call_Mode
    // last.
    titleWindow_->setOpenedFromCapture(workstation_.program.Call_Mode == 9);
    titleWindow_->show();
    titleWindow_->raise();
    return *titleWindow_;
}

frmDentalTitle* WindowDirectory::titleWindow() const
{
    return titleWindow_;
}

frmDentalTitleIns& WindowDirectory::showTitleSaveWindow()
{
    if (!titleSaveWindow_) {
        // The filled slot names are read only when the window is first made; a later call reuses
        // the window with that first list.
        BoardSlots& rules = board().rules();
        titleSaveWindow_ = new frmDentalTitleIns(workstation_, rules.names(rules.filledSlots()));
    }
    titleSaveWindow_->show();
    titleSaveWindow_->raise();
    return *titleSaveWindow_;
}

// The visit picker exists once. The capture window's picker can load a visit into its
// slots; one opened by the board cannot, so the capture window makes its own.
void WindowDirectory::showVisitPicker(bool fromCapture)
{
    frmCaptureOnly* capture = captureWindow_->window();
    if (fromCapture && !capture)
        return;
    auto* open = qobject_cast<frmChtNoSer*>(visitPicker_.data());
    // A picker opened by the board has no capture slots, so a request from the capture window
    // deletes it and makes a capture picker. A board request reuses whatever picker is open and
    // only resets its opened-from-capture flag.
    if (open && fromCapture && !open->hasCaptureSlots()) {
        delete open;
        open = nullptr;
    }
    if (!open) {
        // A board-side picker is parented to the board, which is made here if needed.
        QWidget* parent = fromCapture ? static_cast<QWidget*>(capture) : &board();
        open = new frmChtNoSer(
            workstation_, fromCapture ? static_cast<CaptureSlotAccess*>(capture) : nullptr,
            [this] { showBookmarkWindow().BookMark_Search(); }, parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
        // The history window and the prior studies window open above this picker.
        open->setShowPictureHistory([this, open](const QString& chartNo, const QString& path) {
            showPictureHistory(chartNo, path, open);
        });
        open->setShowPriorStudies([this, open](const QString& chartNo) { showPriorStudies(chartNo, open); });
        visitPicker_ = open;
    }
    open->setOpenedFromCapture(fromCapture);
    open->show();
    open->raise();
    open->activateWindow();
}

// One history window at a time: a second request shows the newly asked picture instead.
void WindowDirectory::showPictureHistory(const QString& chartNo, const QString& picturePath, QWidget* parent)
{
    // Deleting through data() does nothing when no history window is open; the old one goes before
    // the new one is made.
    delete pictureHistory_.data();
    frmPictureHistory::Links links;
    links.printPreview = [this](Sheet& sheet, const QString& chart) {
        // The preview is parented to the current history window.
        frmSpreadPreview preview(workstation_, pictureHistory_.data());
        preview.SourceSpread = &sheet;
        preview.setPdfName(chart, QDate::currentDate(), QStringLiteral("history"));
        preview.exec();
    };
    auto* window = new frmPictureHistory(workstation_, chartNo, picturePath, std::move(links), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    pictureHistory_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

frmBookMark* WindowDirectory::bookmarkWindow() const
{
    // A bookmark window counts as open only while the QPointer is set and isOpen() agrees; in
    // every other case callers see null and showBookmarkWindow makes a new one.
    return bookmarks_ && bookmarks_->isOpen() ? bookmarks_.data() : nullptr;
}

// The studies come beside the patient's pictures of today in the bookmark window; a window
// already open keeps what it shows and takes them at its end.
void WindowDirectory::showPriorStudies(const QString& chartNo, QWidget* parent)
{
    auto* window = new frmPriorStudies(
        workstation_, chartNo,
        [this, chartNo](const QStringList& files) {
            // Checked before showBookmarkWindow, which would otherwise always report an open
            // window.
            const bool wasOpen = bookmarkWindow() != nullptr;
            frmBookMark& marks = showBookmarkWindow();
            if (!wasOpen) {
                ProgramState& program = workstation_.program;
                // The study's chart and today's date (yyyyMMdd) go into Sel_ChtNo and Sel_Ymd only
                // for the search, then the user's own selection is put back. For example, with
                // Sel_ChtNo "A" and chartNo "B", the search runs on "B" and Sel_ChtNo reads "A"
                // again afterwards.
                const QString chosenChart = std::exchange(program.Sel_ChtNo, chartNo);
                const QString chosenYmd =
                    std::exchange(program.Sel_Ymd, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
                marks.BookMark_Search();
                program.Sel_ChtNo = chosenChart;
                program.Sel_Ymd = chosenYmd;
            }
            // Appended in both cases, so a window that was already open keeps its contents and
            // gets the studies at its end.
            marks.appendFiles(files);
        },
        parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

frmBookMark& WindowDirectory::showBookmarkWindow()
{
    if (!bookmarkWindow()) {
        frmBookMark::Links links;
        links.showInLargeView = [this](const Picture& picture) {
            if (frmCaptureOnly* window = captureWindow_->window())
                window->showInLargeView(picture);
        };
        links.captureViewerPictures = [this](const QList<Picture>& marks) {
            frmCaptureOnly* window = captureWindow_->window();
            // Without a capture window the first eight marks pass through unchanged; the board
            // link below does the same when no board exists.
            return window ? window->viewerPictures(marks) : marks.mid(0, 8);
        };
        links.boardViewerPictures = [this](const QList<Picture>& marks) {
            return board_ ? board_->rules().viewerPictures(marks) : marks.mid(0, 8);
        };
        links.boardDeselected = [this](int slot) { deselectOnBoard(slot); };
        links.captureDeselected = [this](int slot) { deselectInCapture(slot); };
        // bookmarkCopies_ is owned here and shared by each bookmark window made, so it outlives
        // every one of them.
        bookmarks_ = new frmBookMark(workstation_, *bookmarkCopies_, std::move(links));
        bookmarks_->setAttribute(Qt::WA_DeleteOnClose);
    }
    bookmarks_->show();
    return *bookmarks_;
}

void WindowDirectory::addToBookmarks()
{
    frmCaptureOnly* capture = captureWindow_->window();
    if (!capture)
        return;
    // With no bookmark window the user is asked before one opens; declining adds nothing.
    if (!bookmarkWindow() && !workstation_.asker().askYesNo(QStringLiteral("북마크가 없습니다. 북마크를 실행합니다."),
                                                            QStringLiteral("북마크에 추가하기"), AskIcon::Question))
        return;
    frmBookMark& window = showBookmarkWindow();
    QList<Picture> selected;
    // Slots run from 1 to 20 and index Pic_Sel directly, so Pic_Sel must hold at least 21 entries;
    // a selected slot with no picture is skipped.
    for (int slot = 1; slot <= 20; ++slot) {
        if (!workstation_.capture.Pic_Sel[static_cast<size_t>(slot)])
            continue;
        const Picture picture = capture->slotPicture(slot);
        if (picture.holdsPicture())
            selected << picture;
    }
    window.addPictures(selected);
}

QList<Picture> WindowDirectory::selectedBookmarkPictures() const
{
    frmBookMark* open = bookmarkWindow();
    // An empty list when no bookmark window is open.
    return open ? open->selectedPictures() : QList<Picture>();
}

// A selection pushed out of the shared queue by another window loses its highlight in
// its own window.
void WindowDirectory::deselectOnBoard(int slot)
{
    // Does nothing while the board has not been loaded.
    if (board_)
        board_->Capture_Lead(slot)->setSelected(false);
}

void WindowDirectory::deselectInCapture(int slot)
{
    // Does nothing while the capture window has not been made.
    if (frmCaptureOnly* window = captureWindow_->window())
        window->Capture_Lead(slot)->setSelected(false);
}

void WindowDirectory::deselectBookmark(int picture)
{
    // The bookmark helpers below all do nothing when no bookmark window is open.
    if (frmBookMark* open = bookmarkWindow())
        open->removeHighlight(picture);
}

void WindowDirectory::showBookmarks(bool visible)
{
    if (frmBookMark* open = bookmarkWindow())
        open->setVisible(visible);
}

void WindowDirectory::closeBookmarks()
{
    if (frmBookMark* open = bookmarkWindow())
        open->close();
}

// Returns the window it showed. The capture path sets Open_Mode to 0 before showing; the other
// path loads the board if needed.
QWidget* WindowDirectory::showFirstWindow(bool captureFirst)
{
    if (captureFirst) {
        workstation_.globals.Open_Mode = 0;
        return &captureWindow_->show();
    }
    frmOrtivue& home = board();
    home.show();
    return &home;
}

} // namespace ortivue
