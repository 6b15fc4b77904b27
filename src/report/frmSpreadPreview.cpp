/*
 * Builds a print preview dialog: a toolbar row of gaps, picture buttons and a page-count label,
 * above a SheetPreviewView showing the pages of a sheet the caller owns. On first show it
 * maximises, sets the default zoom, attaches the sheet and locks the paging buttons that cannot
 * move. Toolbar clicks route through clickButton by column. The print and page-setup dialogs
 * change the shared printer, the sheet's print settings and the zoom index; afterwards activate()
 * lays the pages out again and updatePagingButtons re-syncs Next and Previous. Printing and saving
 * as PDF both record an audit entry, and done() lets go of the sheet.
 */
#include "report/frmSpreadPreview.h"

#include "history/ActionAudit.h"
#include "history/PictureHistory.h"
#include "platform/ask/Asker.h"
#include "platform/files/OutputFile.h"
#include "platform/picture/FontMapping.h"
#include "platform/sheet/SheetPrinting.h"
#include "report/PreviewModule.h"
#include "report/PrintDlg.h"
#include "report/pagesetup.h"
#include "widgets/SheetPreviewView.h"
#include "workstation/Workstation.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

namespace ortivue {

namespace {

// Toolbar sizes are given in characters of the toolbar font and turned into pixels: a
// 0.3-character gap is round(0.3*7)=2 pixels, and the page-count label is at least round(15*7)=105
// pixels wide.
constexpr double kGapChars = 0.3;
constexpr double kPageCountChars = 15.0;
constexpr int kCharPixels = 7; // one character of the toolbar's font
constexpr int kRowPixels = 20; // 15 points

// One entry per button column; picture is the file shown when the button is created.
struct ToolbarButton {
    int col;
    const char* text;
    const char* picture;   // "\background\" picture when the button has no direction word
    const char* direction; // enabled: direction + ".BMP", disabled: direction + "DIS.BMP"
};

// SetupToolbar finds entries by col, so the order of this list does not matter.
constexpr ToolbarButton kButtons[] = {
    {frmSpreadPreview::NextCol, "Next", "RIGHT.BMP", "RIGHT"},
    {frmSpreadPreview::PreviousCol, "Previous", "LEFT.BMP", "LEFT"},
    {frmSpreadPreview::ZoomCol, "Zoom", "ZOOM.BMP", nullptr},
    {frmSpreadPreview::PrintCol, "Print", "PRINT.BMP", nullptr},
    {frmSpreadPreview::SetupCol, "Setup", "SETUP.BMP", nullptr},
    {frmSpreadPreview::CloseCol, "Close", "CLOSE.BMP", nullptr},
};

// Keeps a chart number to the characters a file name can hold without leaving its folder.
QString fileNamePart(const QString& text)
{
    // Only letters, digits, '-' and '_' are kept: " 12/34 " becomes "1234" and "../x" becomes "x".
    QString out;
    for (const QChar c : text.trimmed()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out.append(c);
    }
    return out;
}

} // namespace

frmSpreadPreview::frmSpreadPreview(Workstation& workstation, QWidget* parent)
    : QDialog(parent)
    , workstation_(workstation)
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("Sample Picture 미리보기 출력"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    fpSpread1 = new QWidget(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpreadPreview1 = new SheetPreviewView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fpSpread1);
    layout->addWidget(fpSpreadPreview1, 1);
    // Page changes made inside the view itself also refresh the count label.
    connect(fpSpreadPreview1, &SheetPreviewView::pageChanged, this, &frmSpreadPreview::UpdatePageCount);
    SetupToolbar();
}

frmSpreadPreview::~frmSpreadPreview() = default;

void frmSpreadPreview::setPdfName(const QString& chartNumber, const QDate& date, const QString& kind)
{
    chartNumber_ = chartNumber;
    pdfDate_ = date;
    pdfKind_ = kind;
}

void frmSpreadPreview::SetupToolbar()
{
    fpSpread1->setAutoFillBackground(true);
    QPalette palette = fpSpread1->palette();
    // A fixed grey palette with black text and pale-yellow tooltips, in the font mapped from "MS
    // Sans Serif" at 8 points.
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xC0));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    fpSpread1->setPalette(palette);
    fpSpread1->setFont(mappedFont(QStringLiteral("MS Sans Serif"), 8));
    fpSpread1->setStyleSheet(QStringLiteral("QToolTip { background-color: #FFFFC0; color: black; font: 8pt \"%1\"; }")
                                 .arg(mappedFontFamily(QStringLiteral("MS Sans Serif"))));

    auto* row = new QHBoxLayout(fpSpread1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Columns 1 to 17: odd columns are small gaps, even ones hold a button, the page-count label
    // at column 14, or nothing at column 12.
    for (int col = 1; col <= 17; ++col) {
        if (col % 2 == 1) {
            row->addSpacing(qMax(1, qRound(kGapChars * kCharPixels)));
            continue;
        }
        if (col == PageCountCol) {
            pageCount_ = new QLabel(fpSpread1);
            pageCount_->setMinimumWidth(qRound(kPageCountChars * kCharPixels));
            pageCount_->setAlignment(Qt::AlignCenter);
            row->addWidget(pageCount_);
            continue;
        }
        const auto* entry = std::find_if(std::begin(kButtons), std::end(kButtons),
                                         [col](const ToolbarButton& b) { return b.col == col; });
        if (entry == std::end(kButtons))
            continue; // column 12 holds no button
        auto* button = new QToolButton(fpSpread1);
        button->setText(QString::fromLatin1(entry->text));
        button->setToolTip(button->text());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setFixedHeight(kRowPixels + 4);
        button->setIconSize(QSize(16, 16));
        // Buttons are keyed by column; every other method finds them through buttons_ by that
        // number.
        buttons_.insert(col, button);
        setButtonPicture(col, QString::fromLatin1(entry->picture));
        connect(button, &QToolButton::clicked, this, [this, col] { clickButton(col); });
        row->addWidget(button);
        // The PDF button sits right after Print with its own gap but outside the column scheme, so
        // it is not in buttons_ and clickButton never sees it.
        if (col == PrintCol) {
            pdfButton_ = new QToolButton(fpSpread1);
            pdfButton_->setText(QStringLiteral("PDF로 저장"));
            pdfButton_->setToolTip(pdfButton_->text());
            pdfButton_->setAutoRaise(true);
            pdfButton_->setFixedHeight(kRowPixels + 4);
            connect(pdfButton_, &QToolButton::clicked, this, &frmSpreadPreview::saveAsPdf);
            row->addSpacing(qMax(1, qRound(kGapChars * kCharPixels)));
            row->addWidget(pdfButton_);
        }
    }
    row->addStretch();
}

void frmSpreadPreview::setButtonPicture(int col, const QString& pictureName)
{
    QToolButton* button = buttons_.value(col);
    if (!button)
        return;
    // Pictures come from the data folder's "background" subfolder; a missing file gives a null
    // pixmap and a button without an icon.
    const QString path = QDir(workstation_.dataFile(QStringLiteral("background"))).filePath(pictureName);
    const QPixmap picture(path);
    // A disabled button shows its own "DIS" picture, not Qt's greyed copy of the enabled one.
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal);
    icon.addPixmap(picture, QIcon::Disabled);
    button->setIcon(picture.isNull() ? QIcon() : icon);
    // The name of the picture now shown is kept on the button as its "picture" property.
    button->setProperty("picture", pictureName);
}

void frmSpreadPreview::DisableButton(int col, const QString& direction)
{
    QToolButton* button = buttons_.value(col);
    if (!button)
        return;
    // Repainting is paused so the enabled state, palette, tooltip and picture change in one
    // repaint.
    button->setUpdatesEnabled(false);
    button->setEnabled(false);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    button->setPalette(palette);
    button->setToolTip(QString()); // a locked button shows no tip
    setButtonPicture(col, direction + QStringLiteral("DIS.BMP"));
    button->setUpdatesEnabled(true);
}

void frmSpreadPreview::EnableButton(int col, const QString& direction)
{
    QToolButton* button = buttons_.value(col);
    if (!button)
        return;
    button->setUpdatesEnabled(false);
    button->setEnabled(true);
    button->setToolTip(button->text());
    setButtonPicture(col, direction + QStringLiteral(".BMP"));
    button->setUpdatesEnabled(true);
}

void frmSpreadPreview::UpdatePageCount()
{
    pageCount_->setText(
        QStringLiteral("Page %1 of %2").arg(fpSpreadPreview1->pageCurrent()).arg(fpSpreadPreview1->pageCount()));
    pageCount_->setToolTip(pageCount_->text());
}

void frmSpreadPreview::showEvent(QShowEvent* event)
{
    if (!loaded_) {
        loaded_ = true;
        // The view starts on page 1, so Previous starts locked; Next is locked only when
        // activate() has found at most one page.
        setWindowState(windowState() | Qt::WindowMaximized);
        DisableButton(PreviousCol, QStringLiteral("LEFT"));
        // The zoom resets to the default for each new preview, in the workstation globals the
        // print and setup dialogs also edit.
        workstation_.globals.PreviewZoomIndex = PreviewModule::kDefaultZoomIndex;
        PreviewModule::SetPreviewZoom(*fpSpreadPreview1, workstation_.globals.PreviewZoomIndex);
        activate();
        if (fpSpreadPreview1->pageCount() <= 1)
            DisableButton(NextCol, QStringLiteral("RIGHT"));
    }
    QDialog::showEvent(event);
}

void frmSpreadPreview::activate()
{
    // Pages are laid out on the printer's paper size in points, so a paper change made in the
    // print dialog reflows the pages when activate() runs again.
    fpSpreadPreview1->setPaperSize(printer_->pageLayout().pageSize().size(QPageSize::Point));
    fpSpreadPreview1->attach(SourceSpread);
    UpdatePageCount();
}

// After a dialog changed the margins or orientation the page count may have changed:
// the paging buttons follow it, so no page becomes unreachable.
void frmSpreadPreview::updatePagingButtons()
{
    const int current = fpSpreadPreview1->pageCurrent();
    const int shown = fpSpreadPreview1->pagesPerScreen();
    // With page 3 current, 2 pages per screen and 4 pages, 3+2-1=4 reaches the last page, so Next
    // is locked.
    if (current + shown - 1 >= fpSpreadPreview1->pageCount())
        DisableButton(NextCol, QStringLiteral("RIGHT"));
    else
        EnableButton(NextCol, QStringLiteral("RIGHT"));
    if (current <= 1)
        DisableButton(PreviousCol, QStringLiteral("LEFT"));
    else
        EnableButton(PreviousCol, QStringLiteral("LEFT"));
}

void frmSpreadPreview::clickButton(int col)
{
    QToolButton* button = buttons_.value(col);
    // A disabled button ignores clicks, also when clickButton is called directly.
    if (!button || !button->isEnabled())
        return;
    SheetPreviewView& preview = *fpSpreadPreview1;
    switch (col) {
    case NextCol:
        if (preview.pageCurrent() < preview.pageCount()) {
            // Moves by a whole screen: from page 1 with 2 pages per screen to page 3.
            preview.setPageCurrent(preview.pageCurrent() + preview.pagesPerScreen());
            EnableButton(NextCol, QStringLiteral("RIGHT"));
            EnableButton(PreviousCol, QStringLiteral("LEFT"));
            UpdatePageCount();
            // Next stops once the last page is on the screen.
            if (preview.pageCurrent() + preview.pagesPerScreen() - 1 >= preview.pageCount())
                DisableButton(NextCol, QStringLiteral("RIGHT"));
        }
        break;
    case PreviousCol:
        if (preview.pageCurrent() > 1) {
            // From page 3 with 2 pages per screen this goes to page 1, which locks Previous below.
            preview.setPageCurrent(preview.pageCurrent() - preview.pagesPerScreen());
            EnableButton(PreviousCol, QStringLiteral("LEFT"));
            EnableButton(NextCol, QStringLiteral("RIGHT"));
            UpdatePageCount();
            if (preview.pageCurrent() == 1)
                DisableButton(PreviousCol, QStringLiteral("LEFT"));
        }
        break;
    case ZoomCol:
        preview.setZoomState(3);
        break;
    case PrintCol: {
        // The job's title on the queue: what the pages are, as the PDF file would be named.
        if (printer_->docName().isEmpty())
            printer_->setDocName(QFileInfo(defaultPdfPath()).completeBaseName());
        // The dialog gets the shared printer and zoom index by reference; activate and
        // updatePagingButtons run whether it was accepted or cancelled.
        PrintDlg dialog(SourceSpread, *printer_, workstation_.globals.PreviewZoomIndex, fpSpreadPreview1,
                        workstation_.asker(), this);
        if (dialog.exec() == QDialog::Accepted)
            recordHanding(AuditAction::Print);
        activate();
        updatePagingButtons();
        break;
    }
    case SetupCol: {
        pagesetup dialog(SourceSpread, workstation_.globals.PreviewZoomIndex, fpSpreadPreview1, workstation_.asker(),
                         this);
        dialog.exec();
        activate();
        updatePagingButtons();
        break;
    }
    case CloseCol:
        close();
        break;
    default:
        break;
    }
}

QString frmSpreadPreview::defaultPdfPath() const
{
    // Without a date from setPdfName, today's date is used.
    const QDate date = pdfDate_.isValid() ? pdfDate_ : QDate::currentDate();
    const QString chart = fileNamePart(chartNumber_);
    // A chart " 98/7 " with kind "report" gives "987_<yyyyMMdd>_report.pdf"; an empty or fully
    // stripped chart number gives "print_" followed by the current date and time to the second,
    // and the kind is then left out.
    const QString name =
        chart.isEmpty()
            ? QStringLiteral("print_%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")))
            : QStringLiteral("%1_%2").arg(chart, date.toString(QStringLiteral("yyyyMMdd"))) +
                  (pdfKind_.isEmpty() ? QString() : QLatin1Char('_') + fileNamePart(pdfKind_));
    // Default files go to the data folder's "pdf" subfolder.
    return QDir(workstation_.dataFile(QStringLiteral("pdf"))).filePath(name + QStringLiteral(".pdf"));
}

void frmSpreadPreview::saveAsPdf()
{
    if (!SourceSpread)
        return;
    Asker& asker = workstation_.asker();
    const std::optional<QString> answer = asker.input(
        {QStringLiteral("저장할 PDF 파일 이름을 입력하세요"), QStringLiteral("PDF로 저장"), defaultPdfPath()});
    if (!answer || answer->trimmed().isEmpty())
        return;
    QString path = answer->trimmed();
    // ".pdf" is added unless the name already ends with it in any letter case: "scan" becomes
    // "scan.pdf", while "Scan.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const QFileInfo target(path);
    // A refusal stops the save before anything is asked or any folder is created.
    if (const QString refusal = refuseUnsafeOutput(path); !refusal.isEmpty()) {
        asker.tell(refusal, QStringLiteral("PDF로 저장"), AskIcon::Warning);
        return;
    }
    // The overwrite question defaults to No, so only an explicit yes replaces an existing file.
    if (target.exists() && !asker.askYesNo(QStringLiteral("%1 파일이 이미 있습니다. 바꿀까요?").arg(path),
                                           QStringLiteral("PDF로 저장"), AskIcon::Question, AskAnswer::No))
        return;
    // The target folder is created before writing; a failure stops the save with the reason shown.
    if (const QString fault = makePatientFolder(target.absolutePath()); !fault.isEmpty()) {
        asker.tell(fault, QStringLiteral("PDF로 저장"), AskIcon::Warning);
        return;
    }
    // The PDF holds every page, whatever range the last print used.
    Sheet whole = *SourceSpread;
    whole.print.range = SheetPrintSettings::All;
    // The copy leaves the caller's print range as it was.
    if (const QString error = writeSheetPdf(whole, path, chartNumber_); !error.isEmpty())
        asker.tell(error, QStringLiteral("PDF로 저장"), AskIcon::Warning);
    else {
        asker.tell(QStringLiteral("PDF 파일로 저장했습니다: %1").arg(path), QStringLiteral("PDF로 저장"),
                   AskIcon::Information);
        recordHanding(AuditAction::Export);
    }
}

void frmSpreadPreview::recordHanding(const QString& action)
{
    // The audit names the kind given to setPdfName, or "print" when none was given.
    const QString what = pdfKind_.isEmpty() ? QStringLiteral("print") : pdfKind_;
    // An audit failure is only reported; the print or file has already been made.
    if (const QString problem = ActionAudit::printed(workstation_, action, chartNumber_, what); !problem.isEmpty())
        workstation_.asker().tell(problem, windowTitle(), AskIcon::Warning);
}

void frmSpreadPreview::done(int result)
{
    // The sheet belongs to the caller: let go of it when the window closes.
    fpSpreadPreview1->attach(nullptr);
    // With SourceSpread cleared, a later saveAsPdf call returns at once.
    SourceSpread = nullptr;
    QDialog::done(result);
}

} // namespace ortivue
