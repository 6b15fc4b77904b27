#pragma once

#include "platform/sheet/Sheet.h"

#include <QString>
#include <memory>

namespace ortivue {

class Workstation;
class frmSpreadPreview;

// `ortivue --print-pdf SHEETFILE OUT.pdf`: prints a saved sheet file to PDF without a
// window. Returns 0, or 1 with the reason written to standard error.
int printSheetFileToPdf(const QString& sheetFile, const QString& pdfFile);

// `ortivue --preview-sheet SHEETFILE`: a saved sheet file and the print preview shown on it.
class SheetFilePreview {
public:
    explicit SheetFilePreview(Workstation& workstation);
    ~SheetFilePreview();

    // Loads the file and shows the preview; answers why not, or empty.
    QString open(const QString& sheetFile);
    frmSpreadPreview* window() const { return preview_.get(); }

private:
    Workstation& workstation_;
    Sheet sheet_;
    std::unique_ptr<frmSpreadPreview> preview_;
};

} // namespace ortivue
