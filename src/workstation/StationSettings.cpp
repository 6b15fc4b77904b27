/*
 * Reads and writes this workstation's own settings in ini/capture.ini under its data folder, using
 * QSettings in INI format. read() turns odd values into defaults, and write() stores trimmed
 * values and drops an unset port.
 */
#include "workstation/StationSettings.h"

#include "workstation/Workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ortivue {

namespace {

QString settingsFile(const Workstation& workstation)
{
    return workstation.dataFile(QStringLiteral("ini/capture.ini"));
}

} // namespace

StationSettings StationSettings::read(const Workstation& workstation)
{
    const QSettings settings(settingsFile(workstation), QSettings::IniFormat);
    StationSettings read;
    read.importFolder = settings.value(QStringLiteral("ImportFolder/Path")).toString().trimmed();
    read.waitingFromWorklist =
        settings.value(QStringLiteral("Worklist/Source")).toString().trimmed().compare(u"worklist", Qt::CaseInsensitive) == 0;
    bool ok = false;
    const int port = settings.value(QStringLiteral("Dicom/OwnPort")).toInt(&ok);
    // A value that is not a number, or lies outside 1..65535, reads as 0. For example "70000"
    // gives 0.
    read.ownDicomPort = ok && port > 0 && port < 65536 ? port : 0;
    return read;
}

bool StationSettings::write(const Workstation& workstation) const
{
    QDir().mkpath(QFileInfo(settingsFile(workstation)).absolutePath());
    QSettings settings(settingsFile(workstation), QSettings::IniFormat);
    settings.setValue(QStringLiteral("ImportFolder/Path"), importFolder.trimmed());
    settings.setValue(QStringLiteral("Worklist/Source"),
                      waitingFromWorklist ? QStringLiteral("worklist") : QStringLiteral("list"));
    // Port 0 removes the key, so a later read() gives 0 again.
    if (ownDicomPort > 0)
        settings.setValue(QStringLiteral("Dicom/OwnPort"), ownDicomPort);
    else
        settings.remove(QStringLiteral("Dicom/OwnPort"));
    // sync() writes now, so status() reports this write's errors.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace ortivue
