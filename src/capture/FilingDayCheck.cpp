/*
 * Counts the pictures taken today that would be filed under a different date and asks the user to
 * confirm when there are any. confirmFilingDay turns the day into YYYYMMDD and feeds it to the
 * counter.
 */
#include "capture/FilingDayCheck.h"

#include "capture/CaptureSlots.h"
#include "platform/ask/Asker.h"
#include "workstation/ProgramRecords.h"

namespace ortivue {

int picturesTakenTodayForAnotherDay(const CaptureState& state, const QDate& today, const QString& ymd)
{
    // Filing under today itself never needs a warning.
    if (ymd.trimmed() == today.toString(QStringLiteral("yyyyMMdd")))
        return 0;
    int count = 0;
    for (int slot = CaptureSlots::kFirstCapture; slot <= CaptureSlots::kLastCapture; ++slot) {
        // Only occupied capture slots whose picture was taken today are considered.
        if (!state.Pic_In[slot] || state.takenOn[slot] != today)
            continue;
        // A slot already holding a picture filed under that same day is left out.
        const bool filedThere = state.filedPicture[slot].holdsPicture() && state.Pic_Ymd[slot].trimmed() == ymd.trimmed();
        if (!filedThere)
            ++count;
    }
    return count;
}

bool confirmFilingDay(const CaptureState& state, Asker& asker, const QDate& today, const QDate& day)
{
    const int count = picturesTakenTodayForAnotherDay(state, today, day.toString(QStringLiteral("yyyyMMdd")));
    if (count == 0)
        return true;
    const QString shownDay = day.toString(QStringLiteral("yyyy-MM-dd"));
    // No is the default answer, so a hasty Enter sends the user back to choose the date.
    return asker.askYesNo(QStringLiteral("오늘(%1) 찍은 화상 %2장을 오늘이 아닌 %3 일자로 저장합니다.\n\n"
                                         "예(Yes) : %3 일자로 저장\n"
                                         "아니오(No) : 저장하지 않고 저장일자를 다시 고르기")
                              .arg(today.toString(QStringLiteral("yyyy-MM-dd")))
                              .arg(count)
                              .arg(shownDay),
                          QStringLiteral("저장일자 확인"), AskIcon::Warning, AskAnswer::No);
}

} // namespace ortivue
