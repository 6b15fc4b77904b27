#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QSettings;

namespace ortivue {
class VideoControl;
}

namespace ortivue {

class BookmarkCopies;
class Picture;
class CaptureWindowHost;
class MDI_Main;
class Module_W_IC;
class StandardDeviceRegistry;
class Workstation;
class frmImageSettings;
class frmDentalTitle;
class frmDentalTitleIns;
class frmBookMark;
class frmOrtivue;
class frmPadientPic;

// Builds the program's windows and ties them together: each window learns of the
// others only through the links this class gives it.
class WindowDirectory {
public:
    WindowDirectory(Workstation& workstation, std::unique_ptr<QSettings> deviceSettings);
    ~WindowDirectory();
    WindowDirectory(const WindowDirectory&) = delete;
    WindowDirectory& operator=(const WindowDirectory&) = delete;

    // Opens the first window; `captureFirst` when the clinic starts in capture mode.
    QWidget* showFirstWindow(bool captureFirst);

    // A user who never chose a camera starts on the built-in test-pattern camera, so
    // the demo clinic shows live video at once.
    void chooseTestCameraWhenNoneStored();

    // The main window and the image settings dialog are made when first asked for: the
    // first window shows without them.
    MDI_Main& mainWindow();
    CaptureWindowHost& captureWindow();
    frmImageSettings& imageSettings();
    // The comparison board, loaded when first asked for; once loaded it stays while the
    // program runs.
    frmOrtivue& board();
    // The title window, opened once: a second call brings it to the front. It delivers to
    // the window that asked last (Call_Mode 9: the capture window).
    frmDentalTitle& showTitleWindow();
    // The title window while it is open; null otherwise.
    frmDentalTitle* titleWindow() const;
    // The title-save window over the board's pictures, opened once.
    frmDentalTitleIns& showTitleSaveWindow();
    // The bookmark window, opened (shown without taking the keyboard) when it is not open.
    frmBookMark& showBookmarkWindow();
    void showPriorStudies(const QString& chartNo, QWidget* parent);
    // The bookmark window while it is open; null otherwise.
    frmBookMark* bookmarkWindow() const;

private:
    QWidget* makeLivePreview(QWidget* parent);
    template <typename Dialog> void showCaptureDialog(QPointer<QWidget>& open);
    void closeIntro();
    void showCaptureReport();
    void showCaptureFolderDialog();
    void showVisitPicker(bool fromCapture);
    // "그림 이력" of a patient's picture (or of the patient, with an empty path), above `parent`.
    void showPictureHistory(const QString& chartNo, const QString& picturePath, QWidget* parent);
    // "추가하기": the capture window's selected pictures into the bookmark window.
    void addToBookmarks();
    QList<Picture> selectedBookmarkPictures() const;
    void deselectOnBoard(int slot);
    void deselectInCapture(int slot);
    void deselectBookmark(int picture);
    void showBookmarks(bool visible);
    void closeBookmarks();
    void showCaptureMemo();
    void showPatientPhoto();
    void printCaptureSelection();

    Workstation& workstation_;
    std::unique_ptr<QSettings> deviceSettings_;
    std::unique_ptr<StandardDeviceRegistry> devices_;
    std::unique_ptr<Module_W_IC> cameraModule_;
    std::unique_ptr<frmImageSettings> imageSettings_;
    // The camera the image settings dialog is to work on, kept until the dialog is made.
    QPointer<VideoControl> imageSettingsCamera_;
    std::unique_ptr<MDI_Main> mainWindow_;
    std::unique_ptr<CaptureWindowHost> captureWindow_;
    QPointer<QWidget> saveDialog_;
    QPointer<QWidget> visitPicker_;
    QPointer<QWidget> pictureHistory_;
    QPointer<QWidget> intro_; // the about panel of the board's first load, until it goes
    QPointer<frmPadientPic> patientPhoto_;
    std::unique_ptr<frmOrtivue> board_;
    QPointer<frmDentalTitle> titleWindow_;
    QPointer<frmDentalTitleIns> titleSaveWindow_;
    std::unique_ptr<BookmarkCopies> bookmarkCopies_;
    QPointer<frmBookMark> bookmarks_;
};

} // namespace ortivue
