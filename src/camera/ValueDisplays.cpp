/*
 * Turns exposure and iris slider positions into display text and decides whether an iris position
 * is passed on to the device, depending on whether physical units are on.
 */
#include "camera/ValueDisplays.h"

namespace ortivue {

QString exposureDisplayText(int position, bool physicalUnits, const QString& shown)
{
    if (!physicalUnits)
        return QString::number(position);
    // With physical units on, positions -19 to 4 are powers of two seconds; outside that range the
    // caller's shown text is returned unchanged.
    if (position < -19 || position > 4)
        return shown;
    if (position < 0)
        return QStringLiteral("1/%1 s").arg(qint64(1) << -position);
    // For example, 2 gives "4 s".
    return QStringLiteral("%1 s").arg(1 << position);
}

QString irisDisplayText(int position, bool physicalUnits)
{
    if (!physicalUnits)
        return QString::number(position);
    // Tenths with one decimal place: 28 gives "2.8".
    return QString::number(position / 10.0, 'f', 1);
}

bool irisPositionReachesDevice(int position, bool physicalUnits)
{
    // With physical units on, only positions 18 to 499 reach the device; without them, every
    // position does.
    return !physicalUnits || (position > 17 && position < 500);
}

} // namespace ortivue
