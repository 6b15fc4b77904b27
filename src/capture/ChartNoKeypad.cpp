/*
 * Maps each keypad label to an edit of the chart-number text and an Action for the caller;
 * layout() gives the fixed grid the buttons are built from.
 */
#include "capture/ChartNoKeypad.h"

namespace ortivue {

const QList<QStringList>& ChartNoKeypad::layout()
{
    static const QList<QStringList> keys = {
        {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")},
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
        {QStringLiteral("0"), QStringLiteral("<--"), QStringLiteral("Clear")},
        {QStringLiteral("?"), QStringLiteral("Enter"), QString()},
    };
    return keys;
}

ChartNoKeypad::Action ChartNoKeypad::press(const QString& key, QString& text)
{
    // Only a single character from '0' to '9' counts as a digit. Trimming first means "12 " with 3
    // pressed gives "123". At 15 characters the text stays as it was, yet Edited is still
    // returned.
    if (key.size() == 1 && key.at(0) >= u'0' && key.at(0) <= u'9') {
        const QString trimmed = text.trimmed();
        if (trimmed.size() < kMaxLength)
            text = trimmed + key;
        return Action::Edited;
    }
    if (key == u"<--") {
        // Backspace on an empty box has nothing to remove, so only the focus is handed back.
        if (text.isEmpty())
            return Action::FocusOnly;
        text.chop(1);
        return Action::Edited;
    }
    if (key == u"Clear") {
        text.clear();
        return Action::Edited;
    }
    if (key == u"?")
        return Action::Search;
    if (key == u"Enter")
        return Action::LookUp;
    // Any other label, the empty cell's included, does nothing.
    return Action::Nothing;
}

} // namespace ortivue
