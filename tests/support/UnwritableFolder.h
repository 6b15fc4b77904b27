#pragma once

#include <QString>

namespace ortivue::test {

// Makes `folder` one that this process cannot write: without write permission, and for
// root, which ignores permissions, immutable as well. False where that cannot be done.
bool makeUnwritable(const QString& folder);
// Gives it back to its owner for writing.
void makeWritable(const QString& folder);

} // namespace ortivue::test
