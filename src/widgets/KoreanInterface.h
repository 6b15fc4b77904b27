#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

class QCoreApplication;

namespace ortivue {

// The interface is Korean whatever the system's language: Qt's own texts (the Yes, No,
// Cancel and OK buttons of message boxes, the calendar's month and day names, the file
// dialog's kinds) come from Qt's Korean translations, and every widget made afterwards
// formats in Korean. False when Qt's Korean translations are not installed (the buttons
// stay English).
bool installKoreanInterface(QCoreApplication& app);

// Qt formats some texts of its own (the dates and sizes of a file dialog) by the system's
// locale, which it reads from the environment while the application object is made. Made
// just before the application object, this makes that reading Korean; release() right after
// it gives the environment and the C library's locale back to the user's own, so that other
// libraries and child programs see the system as it is.
class KoreanSystemLocale {
public:
    KoreanSystemLocale();
    ~KoreanSystemLocale();
    KoreanSystemLocale(const KoreanSystemLocale&) = delete;
    KoreanSystemLocale& operator=(const KoreanSystemLocale&) = delete;

    void release();

private:
    QList<std::pair<QByteArray, std::pair<bool, QByteArray>>> saved_;
    bool released_ = false;
};

} // namespace ortivue
