#include "widgets/FontWarmUp.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace ortivue {

FontWarmUp::FontWarmUp()
    : thread_([font = QGuiApplication::font()] {
        // The list of families, then the font the windows use and the one that holds Hangul.
        QFontDatabase::families();
        QFontDatabase::families(QFontDatabase::Korean);
        QFontInfo(font).family();
    })
{
}

FontWarmUp::~FontWarmUp()
{
    thread_.join();
}

} // namespace ortivue
