#pragma once

#include <QString>
#include <QStringList>

namespace ortivue {

// The patient photo dialog's keypad: what each key does to the chart-number box.
class ChartNoKeypad {
public:
    static constexpr int kMaxLength = 15;

    enum class Action { Edited, FocusOnly, Search, LookUp, Nothing };

    // The keys in their places, row by row; an empty text is a cell without a key.
    static const QList<QStringList>& layout();

    // What pressing `key` does; for Edited, `text` becomes the box's new text. A digit is
    // appended to the trimmed text unless that already holds kMaxLength characters; "<--"
    // removes the last character (an empty box only takes the focus); "Clear" empties.
    static Action press(const QString& key, QString& text);
};

} // namespace ortivue
