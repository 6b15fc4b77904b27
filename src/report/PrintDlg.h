#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace ortivue {

class Asker;
class Sheet;
class SheetPreviewView;

// "Print": the sheet's print switches, the page range and the printer.
class PrintDlg : public QDialog {
    Q_OBJECT

public:
    // `printer` is the caller's, so the printer chosen here stays chosen for the next
    // print. `preview` (may be none) gives the current page and takes the zoom chosen
    // in the page setup.
    PrintDlg(Sheet* SourceSpread, QPrinter& printer, qint16& zoomIndex, SheetPreviewView* preview, Asker& asker,
             QWidget* parent = nullptr);
    ~PrintDlg() override;

    // Prints the sheet as the boxes say; answers whether a job was sent.
    bool PrintSpread();

    // "Column Headers", "Row Headers", "Grid Lines", "Border", "Data Cells Only", "Color", "Shadows"
    std::array<QCheckBox*, 7> Check1{};
    // "All", "Selected Cells", "Current Page", "Pages"
    std::array<QRadioButton*, 4> Option1{};
    std::array<QLineEdit*, 2> Text1{};
    QPushButton* Command1 = nullptr; // "Setup"
    QPushButton* Command2 = nullptr; // "Print"
    QPushButton* Command3 = nullptr; // "Cancel"
    QPushButton* Command4 = nullptr; // "Printer Setup"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseRange();
    void openPageSetup();
    void openPrinterSetup();
    bool printerAvailable() const;

    Sheet* SourceSpread;
    QPrinter& printer_;
    qint16& zoomIndex_;
    SheetPreviewView* preview_;
    Asker& asker_;
};

// The message when the system lists no printer.
QString noPrinterMessage();

} // namespace ortivue
