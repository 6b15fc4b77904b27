/*
 * Joins the head with the capture state's chart number, name and visit date into one bracketed
 * caption.
 */
#include "capture/CaptureCaption.h"

#include "workstation/ProgramRecords.h"

namespace ortivue {

QString captureCaption(const QString& head, const CaptureState& state)
{
    return head + QStringLiteral(" [챠트번호 : ") + state.Cur_ChtNo + QStringLiteral("   성명 : ") + state.Cur_Name
        + QStringLiteral("    일자 : ") + state.Cur_Ymd + QStringLiteral(" ]");
}

} // namespace ortivue
