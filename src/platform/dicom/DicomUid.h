#pragma once

#include <QString>

namespace ortivue {

// Why `root` cannot prefix the UIDs this workstation makes (digits and points, no empty or
// zero-led component, short enough to leave room for the unique part), or empty when it can.
QString dicomUidRootProblem(const QString& root);

// A new UID under `root`; under DCMTK's own root when `root` is empty.
QString newDicomUid(const QString& root);

} // namespace ortivue
