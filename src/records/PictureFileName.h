#pragma once

#include <QString>

namespace ortivue {

// The file of a register row, relative to the picture folder. Rows this workstation files
// (tn3 9) are chart number "." picture name; older rows of number kind 8 carry the picture
// number as a three-digit extension; the rest are "<name>.bmp" when the name begins with "B",
// else "<name>.jpg".
QString pictureFileName(int tn3, const QString& code, const QString& picnm, int picno);

// Why `component` cannot be part of a file name inside the picture folder, or empty when it
// can: it must not leave the folder (a path separator, "..") nor hold a control character
// or a character that the clinic's file shares refuse.
QString fileComponentProblem(const QString& component);
inline bool isSafeFileComponent(const QString& component) { return fileComponentProblem(component).isEmpty(); }

// The file `fileName` inside `folder`; empty when no folder is set or the name is not a
// safe component.
QString pictureFilePath(const QString& folder, const QString& fileName);

} // namespace ortivue
