/*
 * Counts capture slots 1 to 8 that hold a picture with no filed name and, only when there are any,
 * asks the user, with No as the default answer.
 */
#include "sharedslots/UnfiledPictures.h"

#include "platform/ask/Asker.h"
#include "workstation/ProgramRecords.h"

namespace ortivue {

bool mayDiscardUnfiledPictures(const CaptureState& state, Asker& asker)
{
    int unfiled = 0;
    for (int slot = 1; slot <= 8; ++slot)
        if (state.Pic_In[slot] && state.Pic_Nm[slot].trimmed().isEmpty())
            ++unfiled;
    if (unfiled == 0)
        return true;
    return asker.askYesNo(QStringLiteral("저장하지 않은 화상이 %1장 있습니다.\n지우고 계속할까요?").arg(unfiled),
                          QStringLiteral("화상 지우기"), AskIcon::Warning, AskAnswer::No);
}

} // namespace ortivue
