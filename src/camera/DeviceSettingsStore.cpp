/*
 * Keeps the chosen capture device's fields as plain text under one fixed INI section of a
 * QSettings file. Each key gets the section and a slash in front, so read, write and the
 * window-size check all address the same group. The store only borrows the QSettings it is given,
 * so the caller must keep that object alive for as long as the store is used.
 */
#include "camera/DeviceSettingsStore.h"

namespace ortivue {

namespace {
const QString kSection = QStringLiteral("Settings");
}

const QString DeviceSettingsStore::kVideoSource = QStringLiteral("VideoSource");
const QString DeviceSettingsStore::kVideoNorm = QStringLiteral("VideoNorm");
const QString DeviceSettingsStore::kInputChannel = QStringLiteral("InputChannel");
const QString DeviceSettingsStore::kVideoFormat = QStringLiteral("VideoFormat");
const QString DeviceSettingsStore::kAdjustWindowSize = QStringLiteral("Adjust Window Size");

std::unique_ptr<QSettings> DeviceSettingsStore::openUserSettings()
{
    // IniFormat with UserScope gives a per-user file named from the organisation and application
    // names passed here.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ortivue"),
                                       QStringLiteral("TIS Firstapp Sample Program"));
}

QString DeviceSettingsStore::read(const QString& key) const
{
    return settings_.value(kSection + QLatin1Char('/') + key).toString();
}

void DeviceSettingsStore::write(const QString& key, const QString& value)
{
    settings_.setValue(kSection + QLatin1Char('/') + key, value);
}

bool DeviceSettingsStore::adjustWindowSize() const
{
    const QString key = kSection + QLatin1Char('/') + kAdjustWindowSize;
    // A missing key counts as on, so a fresh settings file adjusts the window; any stored text
    // other than exactly "1", such as "0" or "true", turns it off.
    return !settings_.contains(key) || settings_.value(key).toString() == QLatin1String("1");
}

} // namespace ortivue
