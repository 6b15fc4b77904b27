#pragma once

#include <QSize>
#include <QString>

namespace ortivue {

class Workstation;

// The size of one pixel a camera or sensor gives at one of its resolutions, kept by device
// name and resolution in the workstation's capture settings. A picture that device takes
// is filed with it as its calibration unless it has one of its own.
namespace DeviceCalibration {

// Millimetres per pixel for the device at that resolution, or 0 when none is kept.
double pixelMm(Workstation& workstation, const QString& device, QSize resolution);
// Keeps `mm` for the device at that resolution. An impossible size (zero, negative, under
// 0.001 or over 10 mm) is refused with a Korean `problem` and the kept value stays.
bool setPixelMm(Workstation& workstation, const QString& device, QSize resolution, double mm, QString& problem);
void forget(Workstation& workstation, const QString& device, QSize resolution);
// Reads a size the user typed ("0.02", "0,02"); false with a Korean `problem` for anything else.
bool parseMm(const QString& typed, double& mm, QString& problem);

} // namespace DeviceCalibration

} // namespace ortivue
