/*
 * Command-line entry points that build verify and backup requests from the workstation's current
 * setup: the register location from Path_ChartGrp and the picture folder from Setup(40).
 * verifyCommand turns the verify report into output lines and an exit status. backupRequestFor
 * gathers the database files, and backupCommand hands them to backupClinic and reports the
 * outcome.
 */
#include "history/HistoryCommands.h"

#include "history/ClinicBackup.h"
#include "history/PictureVerify.h"
#include "platform/db/DbEngine.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

namespace ortivue {

namespace {

bool isSqlite(const QString& location)
{
    return !location.trimmed().isEmpty() && !location.trimmed().startsWith(QLatin1String("postgresql://"));
}

} // namespace

int verifyCommand(Workstation& workstation, bool full, QTextStream& out, QTextStream& err)
{
    Class_Setup& setup = workstation.currentSetup();
    VerifyRequest request;
    request.registerLocation = setup.Path_ChartGrp();
    request.pictureFolder = setup.Setup(40);
    request.full = full;
    // Progress goes out only to a terminal, so an error stream written to a file is not filled
    // with carriage-return lines.
    if (::isatty(STDERR_FILENO))
        request.progress = [&err](qint64 done, qint64 total) {
            // "\r" rewrites the same line each time; the newline comes once done reaches total.
            err << QStringLiteral("\rhashing %1/%2").arg(done).arg(total) << (done == total ? "\n" : "");
            err.flush();
        };
    const VerifyReport report = verifyPictures(workstation.db(), request);
    if (!report.ran) {
        err << "ortivue: verify could not run: " << report.error << '\n';
        return 2;
    }
    for (const QString& finding : report.findings)
        out << finding << '\n';
    if (report.registered > 0)
        err << "ortivue: recorded the content of " << report.registered << " files filed before\n";
    // Findings give status 1 and none give 0; status 2 was returned above when the check could not
    // run.
    return report.findings.isEmpty() ? 0 : 1;
}

BackupRequest backupRequestFor(Workstation& workstation, const QString& target)
{
    Class_Setup& setup = workstation.currentSetup();
    BackupRequest request;
    request.target = target;
    request.registerLocation = setup.Path_ChartGrp();
    request.pictureFolder = setup.Setup(40);
    const QFileInfoList setupFiles =
        QDir(workstation.dataDir()).entryInfoList({QStringLiteral("setup*.db")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : setupFiles)
        request.databases << file.absoluteFilePath();
    for (const QString& location : {setup.Path_ChartGrp(), setup.Path_Person()}) {
        if (!isSqlite(location))
            continue;
        // Resolved and made absolute so the contains check compares like with like and a register
        // that is also the patient table, or already a setup file, is copied once.
        const QString file = QFileInfo(DbEngine::resolvedLocation(location)).absoluteFilePath();
        if (!request.databases.contains(file))
            request.databases << file;
    }
    return request;
}

int backupCommand(Workstation& workstation, const QString& target, QTextStream& out, QTextStream& err)
{
    // A target whose size is limited answers a write that goes past it with an error, not a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const BackupRequest request = backupRequestFor(workstation, target);
    const BackupReport report = backupClinic(workstation.db(), request);
    for (const QString& finding : report.findings)
        out << finding << '\n';
    // The findings are printed before this, so they appear even when the copy is not complete.
    if (!report.complete) {
        err << "ortivue: backup not complete: " << report.error << '\n';
        return 1;
    }
    out << "backup complete: " << report.copied << " files copied, " << report.unchanged << " unchanged\n";
    return 0;
}

} // namespace ortivue
