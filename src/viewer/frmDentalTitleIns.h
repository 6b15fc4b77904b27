#pragma once

#include "viewer/TitleLibrary.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ortivue {

class PictureBox;
class PreviewMaker;
class Workstation;

// The title-save window: files the board's pictures under a small title, typed or picked
// from the saved titles. The rules are TitleLibrary.
class frmDentalTitleIns : public QWidget {
    Q_OBJECT
public:
    // `boardPictures`: the names of the board's slots that hold a picture, in slot order.
    frmDentalTitleIns(Workstation& workstation, const QStringList& boardPictures, QWidget* parent = nullptr);

    QListWidget* List1() const { return List1_; }
    QListWidget* List2() const { return List2_; }
    QLineEdit* Text1() const { return Text1_; }
    PictureBox* Capture_Lead() const { return Capture_Lead_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }

    void fillTitles();
    void saveTitle();
    void deleteTitle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Workstation& workstation_;
    TitleLibrary library_;
    QListWidget* List1_ = nullptr;
    QListWidget* List2_ = nullptr;
    QLineEdit* Text1_ = nullptr;
    PictureBox* Capture_Lead_ = nullptr;
    PreviewMaker* previews_ = nullptr; // of the files the preview box shows
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace ortivue
