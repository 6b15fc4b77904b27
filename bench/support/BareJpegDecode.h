#pragma once

#include <QString>

namespace ortivue::bench {

// What a picture load can come down to: libjpeg-turbo alone decoding `path` scaled by
// 1/`denominator` in the DCT, into RGB pixels. The decoded width, or 0 when the file
// cannot be opened.
int decodeScaledBare(const QString& path, int denominator = 8);

} // namespace ortivue::bench
