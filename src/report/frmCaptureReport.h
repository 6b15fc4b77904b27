#pragma once

#include "platform/sheet/Sheet.h"
#include "report/ReportForms.h"

#include <QDialog>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QPushButton;

namespace ortivue {

class CaptureSlotAccess;
class SheetPreviewView;
class Workstation;

// "Report": the capture window's selected pictures on one of four report forms, with
// their titles, memos, the patient and the clinic, printed through the preview.
class frmCaptureReport : public QDialog {
    Q_OBJECT

public:
    enum Command {
        PrintFormInsert = 0,
        PrintFormDefault = 1,
        PrinterSelect = 2,
        Printing = 3,
        Exit = 4,
        FormWriteCommand = 5
    };

    frmCaptureReport(Workstation& workstation, const CaptureSlotAccess& captureSlots, QWidget* parent = nullptr);
    ~frmCaptureReport() override;

    // Form k (0..3), ReportSpread(k).
    Sheet& reportSpread(int form) { return ReportSpread.at(form); }
    int visibleForm() const { return visibleForm_; }
    QAbstractButton* ribbon(int form) const;
    QPushButton* command(Command which) const { return ReportCom.at(which); }
    SheetPreviewView* view() const { return view_; }

    void Report_Def_In(int index);
    void Report_Printing();
    void FormWrite();
    // Right-click on a form: asks for the title of all four.
    void askTitle();
    void showForm(int form);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void firstActivation();
    void loadSavedForms();
    void setTitle(const QString& title);
    void refreshView();

    Workstation& workstation_;
    const CaptureSlotAccess& captureSlots_;
    std::array<Sheet, kReportFormCount> ReportSpread;
    std::array<QPushButton*, 6> ReportCom{};
    QButtonGroup* ribbons_ = nullptr;
    SheetPreviewView* view_ = nullptr;
    int visibleForm_ = 0;
    bool firstActivation_ = true;
};

} // namespace ortivue
