#pragma once

#include <QDate>
#include <QDialog>
#include <QMap>
#include <memory>

class QLabel;
class QPrinter;
class QToolButton;

namespace ortivue {

class Sheet;
class SheetPreviewView;
class Workstation;

// "Sample Picture 미리보기 출력": the printed pages of a sheet with a toolbar row to page,
// zoom, print, set the page up, save as PDF and close. Callers set SourceSpread and
// show it modally.
class frmSpreadPreview : public QDialog {
    Q_OBJECT

public:
    // Toolbar columns of the buttons.
    enum Column {
        NextCol = 2,
        PreviousCol = 4,
        ZoomCol = 6,
        PrintCol = 8,
        SetupCol = 10,
        PageCountCol = 14,
        CloseCol = 16
    };

    explicit frmSpreadPreview(Workstation& workstation, QWidget* parent = nullptr);
    ~frmSpreadPreview() override;

    Sheet* SourceSpread = nullptr;
    // The patient and date the "PDF로 저장" file is named after, when the caller knows
    // them, and what was printed ("report" gives 12345_20261213_report.pdf).
    void setPdfName(const QString& chartNumber, const QDate& date, const QString& kind = {});

    void SetupToolbar();
    void DisableButton(int col, const QString& direction);
    void EnableButton(int col, const QString& direction);
    void UpdatePageCount();

    // The toolbar's button in a column, the page-count cell and the PDF button.
    QToolButton* toolbarButton(int col) const { return buttons_.value(col); }
    QLabel* pageCountCell() const { return pageCount_; }
    QToolButton* pdfButton() const { return pdfButton_; }
    SheetPreviewView* preview() const { return fpSpreadPreview1; }
    // The printer the print dialog prints on (tests point it at a PDF file).
    QPrinter& printer() { return *printer_; }

    // What the buttons do.
    void clickButton(int col);
    void saveAsPdf();
    QString defaultPdfPath() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void activate();
    void setButtonPicture(int col, const QString& pictureName);
    void updatePagingButtons();
    // Every print and every PDF leaves an audit line naming the patient and the pages.
    void recordHanding(const QString& action);

    Workstation& workstation_;
    QWidget* fpSpread1 = nullptr; // the toolbar row
    SheetPreviewView* fpSpreadPreview1 = nullptr;
    QMap<int, QToolButton*> buttons_;
    QLabel* pageCount_ = nullptr;
    QToolButton* pdfButton_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    QString chartNumber_;
    QDate pdfDate_;
    QString pdfKind_;
    bool loaded_ = false;
};

} // namespace ortivue
