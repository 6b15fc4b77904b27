#pragma once

#include <QDate>
#include <QString>

namespace ortivue {

class Asker;
struct CaptureState;

// How many capture slots hold a picture taken on `today` that filing under the day `ymd`
// (YYYYMMDD) would file there; none when `ymd` is today. A slot already filed under that
// day does not count: it is not filed again.
int picturesTakenTodayForAnotherDay(const CaptureState& state, const QDate& today, const QString& ymd);

// Before today's pictures are filed under another day (an older visit was called back and
// its date stayed in the save dialog), the user is told so and keeps the choice. True when
// filing goes on: nothing to tell, or the user keeps the day.
bool confirmFilingDay(const CaptureState& state, Asker& asker, const QDate& today, const QDate& day);

} // namespace ortivue
