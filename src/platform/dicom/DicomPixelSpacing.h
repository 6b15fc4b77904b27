#pragma once

#include <QString>

namespace ortivue {

// The size of a DICOM picture's pixels as the file states it: Pixel Spacing (0028,0030) when
// present, else Imager Pixel Spacing (0018,1164), each as row spacing then column spacing in
// millimetres. False when the file states neither or cannot be read; the values are not
// judged here.
struct DicomSpacing {
    double rowMm = 0;
    double columnMm = 0;
    bool imager = false; // from Imager Pixel Spacing
};
bool readDicomSpacing(const QString& path, DicomSpacing& spacing);

} // namespace ortivue
