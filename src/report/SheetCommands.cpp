/*
 * Turns a saved sheet file into either a PDF written without a window, or a preview window. For
 * the preview, SheetFilePreview owns both the loaded sheet and the window that points at it.
 */
#include "report/SheetCommands.h"

#include "platform/sheet/SheetFile.h"
#include "platform/sheet/SheetPrinting.h"
#include "report/frmSpreadPreview.h"
#include "workstation/Workstation.h"

#include <QFileInfo>
#include <cstdio>

namespace ortivue {

int printSheetFileToPdf(const QString& sheetFile, const QString& pdfFile)
{
    Sheet sheet;
    QString error = SheetFile::load(sheetFile, sheet);
    if (error.isEmpty())
        error = writeSheetPdf(sheet, pdfFile, QFileInfo(sheetFile).completeBaseName());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "ortivue: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

SheetFilePreview::SheetFilePreview(Workstation& workstation)
    : workstation_(workstation)
{
}

SheetFilePreview::~SheetFilePreview() = default;

QString SheetFilePreview::open(const QString& sheetFile)
{
    if (const QString error = SheetFile::load(sheetFile, sheet_, workstation_.pictureMemoryLimit()); !error.isEmpty())
        return error;
    preview_ = std::make_unique<frmSpreadPreview>(workstation_);
    // The window keeps only a pointer to sheet_, so this object has to stay alive as long as the
    // preview is shown.
    preview_->SourceSpread = &sheet_;
    preview_->setPdfName(QFileInfo(sheetFile).completeBaseName(), QDate::currentDate());
    preview_->resize(1100, 900);
    preview_->show();
    return {};
}

} // namespace ortivue
