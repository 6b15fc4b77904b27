// The capture window's way into the history window: the selected slot's filed picture.
#include "capture/frmCaptureOnly.h"
#include "platform/ask/Asker.h"
#include "records/PictureFileName.h"
#include "workstation/Workstation.h"

namespace ortivue {

void frmCaptureOnly::Menu_History_Click()
{
    if (!links_.showPictureHistory)
        return;
    const CaptureState& capture = workstation_.capture;
    const QString chartNo = capture.Cur_ChtNo.trimmed();
    for (int slot = 1; slot < int(capture.Pic_Sel.size()); ++slot) {
        if (capture.Pic_Sel[slot] != kTrue || capture.Pic_Nm[slot].trimmed().isEmpty())
            continue;
        // A slot filed or loaded from the register names its file as the filing does.
        const QString file = pictureFileName(9, chartNo, capture.Pic_Nm[slot].trimmed(), capture.Pic_No[slot]);
        links_.showPictureHistory(chartNo, pictureFilePath(workstation_.Setup(40), file));
        return;
    }
    workstation_.asker().tell(QStringLiteral("이력을 볼 저장된 그림을 선택하세요."), QStringLiteral("그림 이력"),
                              AskIcon::Information);
}

} // namespace ortivue
