#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ortivue {

class Picture;
class PictureBox;
class Workstation;

// "환자사진 만들기": saves one picture as the patient's photo, chart number ".000" in the
// picture folder. The chart number is typed, pressed on the keypad or found through the
// patient search. Shown without waiting, above the other windows.
class frmPadientPic : public QDialog {
    Q_OBJECT
public:
    frmPadientPic(Workstation& workstation, const Picture& photo, QWidget* parent = nullptr);

    QLabel* SSPanel2 = nullptr;        // " 챠트번호 선택", with the patient's name after a lookup
    QLineEdit* MaskEdBox1 = nullptr;   // the chart number
    QTableWidget* vaSpread2 = nullptr; // the keypad
    PictureBox* Capture_Lead = nullptr;
    QPushButton* SSCommand2 = nullptr; // "확 인"
    QPushButton* SSCommand3 = nullptr; // "취  소"

    // A click on a keypad cell.
    void pressKey(int row, int col);
    // Looks the chart number up in the patient table and names the patient in the heading.
    void lookUp();
    void searchPatient();
    // "확 인": writes the photo when there is a chart number and a picture, then closes.
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();

    Workstation& workstation_;
    bool opened_ = false;
};

} // namespace ortivue
