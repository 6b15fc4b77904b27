#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ortivue::test {

struct ProgramRun {
    int exitCode = -1; // -1: it did not end within a minute and was killed
    QString errors;    // what it wrote to standard error
};

// The environment a test starts the program in: the offscreen platform, and the camera's
// per-user settings in the test's own `configHome`.
inline QProcessEnvironment programEnvironment(const QString& configHome,
                                              QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", configHome);
    return environment;
}

// Runs the program at `binary` to its end as a user would start it. `offscreen` false: it is
// started with no display and no platform chosen.
inline ProgramRun runProgram(const QString& binary, const QStringList& arguments, const QString& configHome,
                             const QProcessEnvironment& environment = {}, bool offscreen = true)
{
    QProcessEnvironment env = programEnvironment(
        configHome, environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment);
    if (!offscreen) {
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(binary, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace ortivue::test
