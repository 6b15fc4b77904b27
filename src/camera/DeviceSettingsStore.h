#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace ortivue {

// The chosen capture device in the per-user settings: application "TIS Firstapp Sample
// Program", section "Settings". An absent key reads as an empty text.
class DeviceSettingsStore {
public:
    // The user's own settings file.
    static std::unique_ptr<QSettings> openUserSettings();

    explicit DeviceSettingsStore(QSettings& settings) : settings_(settings) {}

    QString read(const QString& key) const;
    void write(const QString& key, const QString& value);
    // "Adjust Window Size" reads "1", or is missing.
    bool adjustWindowSize() const;

    static const QString kVideoSource;
    static const QString kVideoNorm;
    static const QString kInputChannel;
    static const QString kVideoFormat;
    static const QString kAdjustWindowSize;

private:
    QSettings& settings_;
};

} // namespace ortivue
