#pragma once

#include <QString>

namespace ortivue {

// "?,?,…,?": the bound-parameter marks of an `in (…)` list of `count` values, so that a list
// of names reaches the register as values, never as text of the statement.
inline QString boundMarks(qsizetype count)
{
    QString marks;
    marks.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            marks += u',';
        marks += u'?';
    }
    return marks;
}

} // namespace ortivue
