/*
 * Builds the print dialog over one sheet and turns its boxes into the sheet's print settings
 * before sending the job. Seven check boxes mirror the sheet's switches through the member-pointer
 * table, so the constructor reads them and PrintSpread writes them back by the same index. The
 * radio buttons pick the range and enable the page boxes only for "Pages", and an event filter
 * keeps those boxes numeric. Print closes the dialog only when PrintSpread succeeds, and the setup
 * dialogs work on the references the caller passed, so their choices outlast this dialog.
 */
#include "report/PrintDlg.h"

#include "platform/ask/Asker.h"
#include "platform/files/OutputFile.h"
#include "platform/sheet/SheetPrinting.h"
#include "report/QueuePrint.h"
#include "report/pagesetup.h"
#include "widgets/SheetPreviewView.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ortivue {

namespace {

// The switches in the order of the dialog's boxes.
bool SheetPrintSettings::*const kSwitches[] = {
    &SheetPrintSettings::colHeaders, &SheetPrintSettings::rowHeaders,    &SheetPrintSettings::gridLines,
    &SheetPrintSettings::border,     &SheetPrintSettings::dataCellsOnly, &SheetPrintSettings::color,
    &SheetPrintSettings::shadows,
};

} // namespace

QString noPrinterMessage()
{
    return QStringLiteral("설치된 프린터가 없습니다. 미리보기의 \"PDF로 저장\"으로 PDF 파일을 만들 수 있습니다.");
}

PrintDlg::PrintDlg(Sheet* sheet, QPrinter& printer, qint16& zoomIndex, SheetPreviewView* preview, Asker& asker,
                   QWidget* parent)
    : QDialog(parent)
    , SourceSpread(sheet)
    , printer_(printer)
    , zoomIndex_(zoomIndex)
    , preview_(preview)
    , asker_(asker)
{
    setWindowTitle(QStringLiteral("Print"));
    auto* options = new QGroupBox(QStringLiteral("Print Options"));
    auto* optionsLayout = new QGridLayout(options);
    const char* switchCaptions[] = {"Column Headers",  "Row Headers", "Grid Lines", "Border",
                                    "Data Cells Only", "Color",       "Shadows"};
    // The captions, kSwitches and Check1 share index order; with i % 4 and i / 4 the seven boxes
    // fill two columns of up to four rows, so "Color" (i = 5) lands at row 1, column 1.
    for (int i = 0; i < 7; ++i) {
        Check1[i] = new QCheckBox(QString::fromLatin1(switchCaptions[i]));
        Check1[i]->setChecked(sheet->print.*kSwitches[i]);
        optionsLayout->addWidget(Check1[i], i % 4, i / 4);
    }

    auto* range = new QGroupBox(QStringLiteral("Page Range"));
    auto* rangeLayout = new QVBoxLayout(range);
    const char* rangeCaptions[] = {"All", "Selected Cells", "Current Page", "Pages"};
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new QRadioButton(QString::fromLatin1(rangeCaptions[i]));
        rangeLayout->addWidget(Option1[i]);
        // toggled fires for the button turned off as well as the one turned on; reacting only to
        // on runs chooseRange once per change.
        connect(Option1[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                chooseRange();
        });
    }
    auto* pages = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        Text1[i] = new QLineEdit(QStringLiteral("1"));
        Text1[i]->setEnabled(false);
        // The dialog watches the page boxes' key events so a non-number can be replaced after each
        // key release.
        Text1[i]->installEventFilter(this);
    }
    pages->addWidget(Text1[0]);
    pages->addWidget(new QLabel(QStringLiteral("to")));
    pages->addWidget(Text1[1]);
    rangeLayout->addLayout(pages);

    Command1 = new QPushButton(QStringLiteral("Setup"));
    Command4 = new QPushButton(QStringLiteral("Printer Setup"));
    Command2 = new QPushButton(QStringLiteral("Print"));
    Command3 = new QPushButton(QStringLiteral("Cancel"));
    Command2->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &PrintDlg::openPageSetup);
    connect(Command4, &QPushButton::clicked, this, &PrintDlg::openPrinterSetup);
    // The dialog stays open when printing is refused or fails, so the user can change the printer
    // or range and try again.
    connect(Command2, &QPushButton::clicked, this, [this] {
        if (PrintSpread())
            QDialog::accept();
    });
    connect(Command3, &QPushButton::clicked, this, &PrintDlg::reject); // Esc rejects too

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {Command2, Command3, Command1, Command4})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    auto* frames = new QVBoxLayout;
    frames->addWidget(options);
    frames->addWidget(range);
    layout->addLayout(frames);
    layout->addLayout(buttons);

    // Checked after the connections, so its toggled signal already runs chooseRange and the page
    // boxes stay disabled.
    Option1[0]->setChecked(true);
    centreOnScreen(this);
}

PrintDlg::~PrintDlg() = default;

void PrintDlg::chooseRange()
{
    const bool pages = Option1[3]->isChecked();
    for (QLineEdit* box : Text1)
        box->setEnabled(pages);
    if (pages)
        Text1[0]->setFocus();
}

bool PrintDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only the box that got the key is reset: text toInt cannot read, such as an empty box after
    // its last digit is deleted, is put back to "1".
    if (event->type() == QEvent::KeyRelease) {
        for (QLineEdit* box : Text1) {
            bool number = false;
            box->text().toInt(&number);
            if (watched == box && !number)
                box->setText(QStringLiteral("1"));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PrintDlg::openPageSetup()
{
    // Hands on the sheet, zoom index, preview and asker this dialog holds, then runs the setup
    // modally.
    pagesetup setup(SourceSpread, zoomIndex_, preview_, asker_, this);
    setup.exec();
}

bool PrintDlg::printerAvailable() const
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void PrintDlg::openPrinterSetup()
{
    // With no installed printer the user is told about PDF saving instead of getting the print
    // dialog.
    if (!printerAvailable()) {
        asker_.tell(noPrinterMessage(), QStringLiteral("Printer Setup"), AskIcon::Warning);
        return;
    }
    QPrintDialog dialog(&printer_, this);
    dialog.exec();
}

bool PrintDlg::PrintSpread()
{
    // Without a printer Qt falls back to PDF output, which needs a file name to go to.
    if (printer_.outputFileName().isEmpty() && !printerAvailable()) {
        asker_.tell(noPrinterMessage(), QStringLiteral("Print"), AskIcon::Warning);
        return false;
    }
    // "Print to PDF" names a file: never a link, FIFO or device, as for every PDF.
    if (const QString file = printer_.outputFileName(); !file.isEmpty()) {
        if (const QString refusal = refuseUnsafeOutput(file); !refusal.isEmpty()) {
            asker_.tell(refusal, QStringLiteral("Print"), AskIcon::Warning);
            return false;
        }
    }
    SheetPrintSettings& print = SourceSpread->print;
    // The settings are written only after both refusals above and before printing, so they stay on
    // the sheet even when the job then fails.
    for (int i = 0; i < 7; ++i)
        print.*kSwitches[i] = Check1[i]->isChecked();
    if (Option1[0]->isChecked()) {
        print.range = SheetPrintSettings::All;
    } else if (Option1[1]->isChecked()) {
        print.range = SheetPrintSettings::SelectedBlock;
    } else if (Option1[2]->isChecked()) {
        print.range = SheetPrintSettings::CurrentPage;
    } else {
        // Only the "Pages" choice stores pageFrom and pageTo; the other ranges leave the earlier
        // numbers in the sheet.
        print.pageFrom = Text1[0]->text().toInt();
        print.pageTo = Text1[1]->text().toInt();
        print.range = SheetPrintSettings::PageRange;
    }
    // With no preview the current page counts as 1.
    const int currentPage = preview_ ? preview_->pageCurrent() : 1;
    // Native output goes through the queue path, which reports whether the job printed; PDF output
    // is drawn here directly under a wait cursor.
    if (printer_.outputFormat() == QPrinter::NativeFormat)
        return printOnQueue(*SourceSpread, printer_, currentPage, asker_, this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = printSheet(printer_, *SourceSpread, currentPage);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        asker_.tell(error, QStringLiteral("Print"), AskIcon::Warning);
        return false;
    }
    return true;
}

} // namespace ortivue
