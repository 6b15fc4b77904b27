#pragma once

class QCoreApplication;

namespace ortivue {

// The interface is Korean whatever the system's language: Qt's own texts (the Yes, No,
// Cancel and OK buttons of message boxes, the calendar's month and day names) come from
// Qt's Korean translations, and every widget made afterwards formats in Korean.
// False when Qt's Korean translations are not installed (the buttons stay English).
bool installKoreanInterface(QCoreApplication& app);

} // namespace ortivue
