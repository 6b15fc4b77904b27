#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

namespace ortivue {

class PictureBox;
class Workstation;

// The folder dialog that picks the title folder: drives (mounted volumes), the folder
// tree, the folder's files with a preview. "확 인" makes the shown folder Title_Path.
class frmTitlePath : public QDialog {
    Q_OBJECT
public:
    explicit frmTitlePath(Workstation& workstation, QWidget* parent = nullptr);

    QComboBox* Drive1() const { return Drive1_; }
    QTreeView* Dir1() const { return Dir1_; }
    QListWidget* File1() const { return File1_; }
    QLineEdit* Text1() const { return Text1_; }
    PictureBox* Capture_Lead() const { return Capture_Lead_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Shows the folder and its files; a folder that does not exist changes nothing.
    void showFolder(const QString& path);
    void chooseDrive(const QString& drive);
    void confirm();

private:
    Workstation& workstation_;
    QComboBox* Drive1_ = nullptr;
    QTreeView* Dir1_ = nullptr;
    QFileSystemModel* folders_ = nullptr;
    QListWidget* File1_ = nullptr;
    QLineEdit* Text1_ = nullptr;
    PictureBox* Capture_Lead_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace ortivue
