#pragma once

#include "platform/picture/Picture.h"
#include "teeth/ToothNumber.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace ortivue {

class CaptureSlotAccess;
class Sheet;
struct CaptureState;

// The setup texts a report prints: the director (code 11), the clinic (code 6) and
// its telephone (code 10).
struct ReportSetupTexts {
    QString director;
    QString clinic;
    QString telephone;
    ToothNumber::Numbering numbering = ToothNumber::Numbering::Fdi; // how the teeth read
};

// The picture as the report carries it: JPEG at quality factor 20, the size a printed
// report needs, in memory so that two reports never share a file.
Picture reportPicture(const Picture& picture);

// The memo's lines: blanks trimmed, cut at CRLF and also at a lone CR or LF (memos typed
// here end lines with LF). An empty memo gives no line.
QStringList reportMemoLines(const QString& memo);

// The slots in slot order (1..20) whose Pic_Sel is set.
QList<int> selectedReportSlots(const CaptureState& capture);

// Fills form `form` with its first form + 1 selected slots. A selected slot without a
// picture ends the filling there: the cells filled so far stay, the memo rows are not
// written, and the answer says which slot. Empty when all went in.
QString fillReportForm(Sheet& sheet, int form, const CaptureState& capture, const CaptureSlotAccess& captureSlots,
                       const ReportSetupTexts& setup, const QDate& today);

} // namespace ortivue
