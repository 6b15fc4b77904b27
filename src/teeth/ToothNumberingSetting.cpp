/*
 * Reads the clinic's numbering choice and builds the caption for a list of teeth.
 */
#include "teeth/ToothNumberingSetting.h"

#include "workstation/Workstation.h"

#include <QSettings>

namespace ortivue {

ToothNumber::Numbering toothNumbering(const Workstation& workstation)
{
    // The file is read anew on each call. The value is trimmed and compared case-insensitively, so
    // a missing key or any other word means FDI.
    const QSettings settings(workstation.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
    const QString value = settings.value(QStringLiteral("Teeth/Numbering")).toString().trimmed();
    return value.compare(QLatin1String("Universal"), Qt::CaseInsensitive) == 0 ? ToothNumber::Numbering::Universal
                                                                               : ToothNumber::Numbering::Fdi;
}

QString teethCaption(const QList<int>& teeth, ToothNumber::Numbering numbering)
{
    const QString list = ToothNumber::displayList(teeth, numbering);
    return list.isEmpty() ? QString() : QStringLiteral("치아 ") + list;
}

} // namespace ortivue
