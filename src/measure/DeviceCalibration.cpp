/*
 * Stores and reads one pixel size per device and resolution in the workstation's capture INI file.
 * The key is built from the device name and the width by height. Reads and writes both go through
 * Calibration::spacingProblem, so a stored value outside the accepted range reads as 0. parseMm
 * turns typed text into a number for setPixelMm.
 */
#include "measure/DeviceCalibration.h"

#include "measure/Calibration.h"
#include "workstation/Workstation.h"

#include <QLocale>
#include <QSettings>

namespace ortivue::DeviceCalibration {

namespace {

QString keyOf(const QString& device, QSize resolution)
{
    // QSettings keys treat '/' and '\' as groups: a device name keeps them out.
    QString name = device.trimmed();
    name.replace(u'/', u'_').replace(u'\\', u'_');
    // Example: device "Cam/A" at 1920 by 1080 becomes the key Calibration/Cam_A@1920x1080.
    return QStringLiteral("Calibration/%1@%2x%3").arg(name).arg(resolution.width()).arg(resolution.height());
}

QString settingsFile(Workstation& workstation)
{
    return workstation.dataFile(QStringLiteral("ini/capture.ini"));
}

} // namespace

double pixelMm(Workstation& workstation, const QString& device, QSize resolution)
{
    // A blank name or an empty size gives no key worth reading, so 0 (uncalibrated) is returned at
    // once.
    if (device.trimmed().isEmpty() || resolution.isEmpty())
        return 0;
    const QSettings settings(settingsFile(workstation), QSettings::IniFormat);
    bool ok = false;
    const double mm = settings.value(keyOf(device, resolution)).toDouble(&ok);
    // A value edited by hand into something absurd calibrates nothing.
    return ok && Calibration::spacingProblem(mm).isEmpty() ? mm : 0;
}

bool setPixelMm(Workstation& workstation, const QString& device, QSize resolution, double mm, QString& problem)
{
    problem.clear();
    if (device.trimmed().isEmpty() || resolution.isEmpty()) {
        problem = QStringLiteral("장치와 해상도를 알 수 없어 기본 보정을 저장할 수 없습니다.");
        return false;
    }
    problem = Calibration::spacingProblem(mm);
    if (!problem.isEmpty())
        return false;
    QSettings settings(settingsFile(workstation), QSettings::IniFormat);
    settings.setValue(keyOf(device, resolution), mm);
    // Flushing here lets status() report a failed write before true is returned.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        problem = QStringLiteral("기본 보정을 저장하지 못하였습니다.");
        return false;
    }
    return true;
}

void forget(Workstation& workstation, const QString& device, QSize resolution)
{
    QSettings settings(settingsFile(workstation), QSettings::IniFormat);
    settings.remove(keyOf(device, resolution));
}

bool parseMm(const QString& typed, double& mm, QString& problem)
{
    QString text = typed.trimmed();
    // A comma is mapped to a point and the text parsed in the C locale, so "0,02" and "0.02" both
    // read as 0.02. The range is left for setPixelMm to judge.
    text.replace(u',', u'.');
    bool ok = false;
    mm = QLocale::c().toDouble(text, &ok);
    if (!ok) {
        problem = QStringLiteral("화소 간격은 숫자(mm)로 입력하세요.");
        return false;
    }
    problem.clear();
    return true;
}

} // namespace ortivue::DeviceCalibration
