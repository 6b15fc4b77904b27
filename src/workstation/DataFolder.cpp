/*
 * Picks the data folder from an option, an environment variable or the platform's per-application
 * location, in that order. It then checks that the folder can be made and written before use,
 * answering any reason as text.
 */
#include "workstation/DataFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace ortivue {

QString chooseDataFolder(const QString& optionValue)
{
    if (!optionValue.isEmpty())
        return QDir(optionValue).absolutePath();
    const QString home = qEnvironmentVariable("ORTIVUE_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString prepareDataFolder(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("데이터 폴더가 정해지지 않았습니다.");
    if (!QDir().mkpath(path))
        return QStringLiteral("데이터 폴더 '%1'를 만들 수 없습니다.").arg(QDir::toNativeSeparators(path));
    // The probe is created in the folder and removed again when it goes out of scope, which proves
    // write access without leaving a file behind.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("데이터 폴더 '%1'에 쓸 수 없습니다.").arg(QDir::toNativeSeparators(path));
    return {};
}

} // namespace ortivue
