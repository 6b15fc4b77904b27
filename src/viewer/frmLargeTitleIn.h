#pragma once

#include "viewer/TitleLibrary.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ortivue {

class Workstation;

// The attach window: makes the small title Sel_Name subordinate to a picked large title.
class frmLargeTitleIn : public QDialog {
    Q_OBJECT
public:
    explicit frmLargeTitleIn(Workstation& workstation, QWidget* parent = nullptr);

    QListWidget* List1() const { return List1_; }
    QLineEdit* Text1() const { return Text1_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

    void save();

private:
    Workstation& workstation_;
    TitleLibrary library_;
    QListWidget* List1_ = nullptr;
    QLineEdit* Text1_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace ortivue
