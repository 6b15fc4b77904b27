#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ortivue {

class Class_Capture;
class OpinionSamples;
class Workstation;

// "화상별 소견서 등록": the opinion memo and small title of the slot Cur_Slot, with the
// register's title lists and opinion templates beside them. Opened modally; only "종 료"
// stores into the slot, Esc leaves it as it was.
class frmCaptureMemo : public QDialog {
    Q_OBJECT
public:
    // `captureWindow` places the dialog: its left edge, just below its toolbar.
    frmCaptureMemo(Workstation& workstation, QWidget* captureWindow, QWidget* parent = nullptr);
    ~frmCaptureMemo() override;

    QPlainTextEdit* Text1 = nullptr;   // the slot's memo
    QComboBox* Combo2 = nullptr;       // the slot's small title
    QComboBox* Combo1 = nullptr;       // large titles of the sample area
    QComboBox* Combo3 = nullptr;       // small titles of the sample area
    QPlainTextEdit* Text2 = nullptr;   // the template of Combo3's small title
    QPushButton* SSCommand1 = nullptr; // "견본  저장"
    QPushButton* SSCommand2 = nullptr; // "종 료"
    QPushButton* SSCommand3 = nullptr; // "대분류 저장"
    QPushButton* SSCommand4 = nullptr; // "소분류 저장"

    void showSample();
    void saveSample();
    void saveLargeTitle();
    void saveSmallTitle();
    // "종 료": the memo and small title go into the slot.
    void storeAndClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void addTeethRow(); // the slot's teeth and the tooth chart, in the heading row
    void fillLargeTitles();
    void fillSmallTitles();
    void fillSampleSmallTitles();
    QString registerLocation();
    static QString today();

    Workstation& workstation_;
    std::unique_ptr<Class_Capture> ownRecord_; // only before start-up made CaptureRec
    std::unique_ptr<OpinionSamples> samples_;
};

} // namespace ortivue
