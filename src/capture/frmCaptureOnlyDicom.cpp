// The capture window's DICOM entries: opening a file into a slot and sending a visit.
#include "capture/DicomSlotImport.h"
#include "capture/frmCaptureOnly.h"
#include "history/ActionAudit.h"
#include "history/RecipeRendering.h"
#include "records/DicomSend.h"
#include "workstation/Workstation.h"

#include <QFileDialog>

namespace ortivue {

void frmCaptureOnly::Menu_DicomOpen_Click()
{
    // The filter's bare * lets any file be picked; a cancelled dialog returns an empty path, and
    // nothing is opened.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("DICOM 열기"), QString(),
                                                      QStringLiteral("DICOM (*.dcm *.dicom *);;모든 파일 (*)"));
    if (!path.isEmpty())
        openDicomFile(path);
}

// Returns importDicomIntoSlot's result unchanged, for callers that open a known path without the
// dialog.
int frmCaptureOnly::openDicomFile(const QString& path)
{
    return importDicomIntoSlot(workstation_, slots_, path);
}

void frmCaptureOnly::Menu_DicomSend_Click()
{
    // The rendering lives on this stack frame and is passed by pointer, so it lasts for the whole
    // send.
    RecipeRendering adjusted(workstation_);
    sendVisitToArchive(workstation_, this, workstation_.capture.Cur_ChtNo, workstation_.capture.Cur_Ymd,
                       ActionAudit::dicomSent(workstation_), {}, &adjusted);
}

} // namespace ortivue
