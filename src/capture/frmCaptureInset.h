#pragma once

#include "capture/PictureFiler.h"
#include "capture/WaitingList.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ortivue {

class CaptureSlotAccess;
class Workstation;
struct WaitingListSource;

// The save dialog "화상저장": the user names the patient (typed, from the patient index or
// from the day's waiting list), chooses the titles and the date, and files the capture
// slots. Shown without waiting, above the other windows, without taking the activation.
class frmCaptureInset : public QDialog {
    Q_OBJECT
public:
    frmCaptureInset(Workstation& workstation, CaptureSlotAccess& captureSlots, QWidget* parent = nullptr);

    // Reads the waiting list again with the chosen filters and the date box's day.
    void DegiListSearch();

    // "확 인" (clearAfter false) and "저장후 클리어" (true).
    void fileSlots(bool clearAfter);
    void lookUpChartNo();
    void searchByName();
    void pickWaiting(int row);

    QLineEdit* MaskEdBox1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QDateEdit* SSDateCombo1 = nullptr;
    QPushButton* SSCommand1 = nullptr;
    QPushButton* SSCommand2 = nullptr;
    QPushButton* SSCommand3 = nullptr;
    QPushButton* SSCommand4 = nullptr;
    QLabel* SSPanel2 = nullptr;
    QPushButton* DeGiCom = nullptr;
    QComboBox* DeGiComBo[3] = {};
    QTableWidget* DeGiSpread = nullptr;

    // The outcome of the last filing, for the window that opened the dialog.
    const FilingOutcome& lastFiling() const { return lastFiling_; }

signals:
    // A worklist's answer has reached the grid (the list database is read at once).
    void waitingListRead();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillFromRecords();
    QString settingsPath() const;
    void showWaitingRow(int row, const WaitingRow& cells);
    void readWorklist(const WaitingListSource& source);

    Workstation& workstation_;
    CaptureSlotAccess& captureSlots_;
    FilingOutcome lastFiling_;
    bool opened_ = false;
    int waitingReadings_ = 0;
};

} // namespace ortivue
