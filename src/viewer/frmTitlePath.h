#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

namespace ortivue {

class CaptureSlotAccess;
class PictureBox;
class PreviewMaker;
class Workstation;

// The folder dialog: drives (mounted volumes), the folder tree, the folder's files with a
// preview. Opened for the title folder, "확 인" makes the shown folder Title_Path; opened
// from the capture window (Call_Mode 9), it loads the selected files into the bookmark
// window or the capture window's slots, as the user answers.
class frmTitlePath : public QDialog {
    Q_OBJECT
public:
    explicit frmTitlePath(Workstation& workstation, QWidget* parent = nullptr);
    frmTitlePath(Workstation& workstation, CaptureSlotAccess& captureSlots, QWidget* parent = nullptr);

    // Opens the bookmark window afresh on the files. While unset, the question offers only
    // the capture window's two answers.
    std::function<void(const QStringList& files)> loadIntoBookmarks;

    QComboBox* Drive1() const { return Drive1_; }
    QTreeView* Dir1() const { return Dir1_; }
    QListWidget* File1() const { return File1_; }
    QLineEdit* Text1() const { return Text1_; }
    PictureBox* Capture_Lead() const { return Capture_Lead_; }
    // Makes the stored previews the preview box asks for; tells of a folder that cannot take them.
    PreviewMaker& previews() const { return *previews_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Shows the folder and its files; a folder that does not exist changes nothing.
    void showFolder(const QString& path);
    void chooseDrive(const QString& drive);
    void confirm();
    // The selected files, each as its folder and name.
    QStringList selectedFiles() const;

private:
    void loadFromCapture();

    Workstation& workstation_;
    CaptureSlotAccess* captureSlots_ = nullptr;
    QComboBox* Drive1_ = nullptr;
    QTreeView* Dir1_ = nullptr;
    QFileSystemModel* folders_ = nullptr;
    QListWidget* File1_ = nullptr;
    QLineEdit* Text1_ = nullptr;
    PictureBox* Capture_Lead_ = nullptr;
    PreviewMaker* previews_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace ortivue
