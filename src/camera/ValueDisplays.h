#pragma once

#include <QString>

namespace ortivue {

// The exposure value beside its slider: with physical units "1/32 s" for -5 and "4 s" for 2;
// positions below -19 or above 4 leave the display as it was (`shown`). Without physical
// units the position as a plain number.
QString exposureDisplayText(int position, bool physicalUnits, const QString& shown);

// The iris value beside its slider: with physical units tenths of an f-number ("2.8" for 28),
// otherwise the position as a plain number.
QString irisDisplayText(int position, bool physicalUnits);

// With physical units only positions above 17 and below 500 go to the device.
bool irisPositionReachesDevice(int position, bool physicalUnits);

} // namespace ortivue
