#pragma once

#include <QString>

namespace ortivue {

// Memos and opinion templates keep CR LF line breaks, as the register's rows and the
// report's line cut expect. Text boxes hand back LF or paragraph separators instead.
QString memoForRegister(const QString& typed);

// The stored memo as a text box shows it: every line break a plain LF.
QString memoForTextBox(const QString& stored);

} // namespace ortivue
