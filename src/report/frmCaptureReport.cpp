/*
 * Shows four report-form sheets one at a time in a SheetPreviewView, chosen by an exclusive column
 * of ribbon buttons. Forms start from templates and are replaced by saved forms on first show. The
 * selected capture slots are then filled into the form whose number matches their count. A
 * right-click on the view sets one title on all four forms, and form 0's title is written to the
 * data folder when the dialog closes. Printing hands the visible form to a modal preview, and Form
 * Write saves the visible form as that form's saved layout.
 */
#include "report/frmCaptureReport.h"

#include "platform/ask/Asker.h"
#include "platform/sheet/SheetFile.h"
#include "report/ReportFiles.h"
#include "report/ReportFill.h"
#include "report/frmSpreadPreview.h"
#include "sharedslots/CaptureSlotAccess.h"
#include "teeth/ToothNumberingSetting.h"
#include "widgets/SheetPreviewView.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Workstation.h"

#include <QButtonGroup>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ortivue {

namespace {

const QString kFormWriteTitle = QStringLiteral("Form Write");

} // namespace

frmCaptureReport::frmCaptureReport(Workstation& workstation, const CaptureSlotAccess& captureSlots, QWidget* parent)
    : QDialog(parent)
    , workstation_(workstation)
    , captureSlots_(captureSlots)
{
    setWindowTitle(QStringLiteral("Report"));
    // Each form starts from its built-in template; saved forms replace these only on the first
    // show.
    for (int k = 0; k < kReportFormCount; ++k)
        ReportSpread.at(k) = reportFormTemplate(k);

    auto* buttons = new QVBoxLayout;
    ribbons_ = new QButtonGroup(this);
    ribbons_->setExclusive(true);
    for (int k = 0; k < kReportFormCount; ++k) {
        auto* ribbon = new QPushButton(QStringLiteral("Report %1").arg(k + 1), this);
        ribbon->setCheckable(true);
        ribbon->setAutoDefault(false);
        ribbons_->addButton(ribbon, k);
        buttons->addWidget(ribbon);
    }
    connect(ribbons_, &QButtonGroup::idClicked, this, &frmCaptureReport::showForm);
    buttons->addSpacing(20);
    const QString captions[] = {QStringLiteral("Print Form Insert"), QStringLiteral("Print Form Defalt"),
                                QStringLiteral("Printer Select "),   QStringLiteral("Printing...."),
                                QStringLiteral("E x i t"),           QStringLiteral("Form Write")};
    // All six command buttons are created so command() always has a widget, but only indices 3 to
    // 5 (Printing, Exit, Form Write) are shown and laid out; the first three stay hidden and
    // unconnected.
    for (int i = 0; i < int(ReportCom.size()); ++i) {
        ReportCom.at(i) = new QPushButton(captions[i], this);
        ReportCom.at(i)->setAutoDefault(false);
        ReportCom.at(i)->setVisible(i >= Printing);
        if (i >= Printing)
            buttons->addWidget(ReportCom.at(i));
    }
    buttons->addStretch();
    connect(ReportCom[Printing], &QPushButton::clicked, this, &frmCaptureReport::Report_Printing);
    connect(ReportCom[Exit], &QPushButton::clicked, this, &QDialog::reject);
    connect(ReportCom[FormWriteCommand], &QPushButton::clicked, this, &frmCaptureReport::FormWrite);

    view_ = new SheetPreviewView(this);
    view_->setPercentageView(100);
    // The filter on the viewport catches right-clicks on the form and turns them into the title
    // prompt.
    view_->viewport()->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(view_, 1);
    resize(960, 1000);
    centreOnScreen(this);
    showForm(0);
}

frmCaptureReport::~frmCaptureReport() = default;

QAbstractButton* frmCaptureReport::ribbon(int form) const
{
    return ribbons_->button(form);
}

void frmCaptureReport::showForm(int form)
{
    // Out-of-range form numbers are clamped, e.g. 7 becomes 3 and -1 becomes 0, so the checked
    // ribbon and the shown sheet always agree.
    visibleForm_ = qBound(0, form, kReportFormCount - 1);
    ribbons_->button(visibleForm_)->setChecked(true);
    refreshView();
}

void frmCaptureReport::refreshView()
{
    view_->attach(&ReportSpread.at(visibleForm_));
}

void frmCaptureReport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The loading and filling run only on the first show; showing the dialog again keeps the forms
    // as they are.
    if (firstActivation_) {
        firstActivation_ = false;
        firstActivation();
        view_->setFocus();
    }
}

void frmCaptureReport::firstActivation()
{
    // Saved forms come first and act as layouts, so what prints is always this patient.
    loadSavedForms();
    // With 3 selected slots, form 2 ("Report 3") is filled and shown; 6 slots are capped to 4,
    // giving form 3; one slot fills and shows form 0; with none, nothing is filled and form 0 is
    // shown.
    const qsizetype count = selectedReportSlots(workstation_.capture).size();
    if (count > 0)
        Report_Def_In(int(qMin<qsizetype>(count, kReportFormCount)) - 1);
    showForm(count <= 1 ? 0 : int(qMin<qsizetype>(count, kReportFormCount)) - 1);
    // A stored title, when present, overwrites the title cell of every form, saved forms included.
    const QString title = ReportFiles::readTitle(workstation_.dataDir());
    if (!title.isEmpty())
        setTitle(title);
}

void frmCaptureReport::loadSavedForms()
{
    for (int k = 0; k < kReportFormCount; ++k) {
        const QString path = ReportFiles::formPath(workstation_.dataDir(), k);
        // A missing file or one that fails to load leaves that form's template in place; a load
        // failure is also reported.
        if (!QFileInfo::exists(path))
            continue;
        Sheet saved;
        const QString error = SheetFile::load(path, saved, workstation_.pictureMemoryLimit());
        if (!error.isEmpty()) {
            workstation_.asker().tell(error, windowTitle(), AskIcon::Warning);
            continue;
        }
        ReportFiles::clearFilledCells(saved, k);
        ReportSpread.at(k) = std::move(saved);
    }
}

void frmCaptureReport::Report_Def_In(int index)
{
    const QString error = fillReportForm(
        ReportSpread.at(index), index, workstation_.capture, captureSlots_,
        {workstation_.Setup(11), workstation_.Setup(6), workstation_.Setup(10), toothNumbering(workstation_)},
        QDate::currentDate());
    Q_UNUSED(error); // the filling stops at a slot without a picture; what was filled stays
    // Only the visible form needs the view reattached; a hidden form is attached when showForm
    // selects it.
    if (index == visibleForm_)
        refreshView();
}

void frmCaptureReport::setTitle(const QString& title)
{
    for (int k = 0; k < kReportFormCount; ++k) {
        // Each form has its own title cell, so the same text may land at a different row and
        // column per form.
        const auto [row, col] = reportFormCells(k).title;
        ReportSpread.at(k).setText(row, col, title);
    }
    refreshView();
}

void frmCaptureReport::askTitle()
{
    const auto answer =
        workstation_.asker().input({QStringLiteral("변경 할 제목을 입력하세요"), QStringLiteral("소견서 타이틀"), {}});
    // A cancelled or blank answer leaves all titles unchanged; surrounding spaces are trimmed off.
    if (answer && !answer->trimmed().isEmpty())
        setTitle(answer->trimmed());
}

bool frmCaptureReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        askTitle();
        // Returning true consumes the press, so the view itself does not also react to it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmCaptureReport::FormWrite()
{
    // Only the visible form is saved; on the next first show loadSavedForms reads it back with its
    // filled cells cleared.
    const QString path = ReportFiles::formPath(workstation_.dataDir(), visibleForm_);
    const QString error = SheetFile::save(ReportSpread.at(visibleForm_), path);
    if (error.isEmpty())
        workstation_.asker().tell(QStringLiteral("폼 저장 완료"), kFormWriteTitle);
    else
        workstation_.asker().tell(error, kFormWriteTitle, AskIcon::Warning);
}

void frmCaptureReport::Report_Printing()
{
    Sheet& sheet = ReportSpread.at(visibleForm_);
    sheet.setBlockMode(true);
    // The block spans column 1..dataColCount and row 1..dataRowCount, at least 1 by 1, so an empty
    // sheet still gets a valid block.
    sheet.setBlock({1, 1, qMax(1, sheet.dataColCount()), qMax(1, sheet.dataRowCount())});
    SheetPrintSettings& print = sheet.print;
    print.border = false;
    print.colHeaders = false;
    print.color = true;
    print.gridLines = false;
    print.rowHeaders = false;
    print.shadows = false;
    print.dataCellsOnly = false;
    // These settings are written into the form itself, so they stay in ReportSpread and go into a
    // later Form Write.
    print.range = SheetPrintSettings::All;
    {
        // The inner scope destroys the preview before block mode is turned off and the view is
        // refreshed.
        frmSpreadPreview preview(workstation_, this);
        preview.SourceSpread = &sheet;
        // The PDF is named after the chart number with kind "report", as built by defaultPdfPath.
        preview.setPdfName(workstation_.capture.Cur_ChtNo, QDate::currentDate(), QStringLiteral("report"));
        preview.exec();
    }
    sheet.setBlockMode(false);
    refreshView();
}

void frmCaptureReport::done(int result)
{
    // Only form 0's title is stored; setTitle writes the same text to all four forms, so it serves
    // as the shared title read back on the next first show.
    const auto [row, col] = reportFormCells(0).title;
    const QString error = ReportFiles::writeTitle(workstation_.dataDir(), ReportSpread.at(0).text(row, col).trimmed());
    if (!error.isEmpty())
        workstation_.asker().tell(error, windowTitle(), AskIcon::Warning);
    // The close goes ahead even when writing the title failed; the failure is only reported.
    QDialog::done(result);
}

} // namespace ortivue
