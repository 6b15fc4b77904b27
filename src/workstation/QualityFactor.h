#pragma once

#include <QString>

namespace ortivue {

// The JPEG quality factor from its setting (code 497), one reading for every writer of
// pictures: the number the text starts with ("50%" is 50; leading blanks skipped, text
// that does not start with a number counts as 0), rounded, held within 2 (best) to 255
// (strongest compression).
int qualityFactorFromSetting(const QString& setting);

} // namespace ortivue
