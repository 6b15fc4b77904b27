/*
 * Starts the program on picture files as a child process, times it, records its peak memory and
 * kills it at a deadline. fuzzShowPictures feeds written fuzz cases through it in batches, narrows
 * each bad batch down to the files that fail alone, and copies those files aside.
 */
#include "support/ShowPicturesRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace ortivue::test {

namespace {

// Eight files per start spreads the program's start-up cost. A bad batch costs up to eight further
// single-file runs.
constexpr int kFilesPerRun = 8;

int openProcessHandle(pid_t pid)
{
    // Returns a descriptor that polls readable when the process ends, so poll() can wait for exit
    // with a timeout. The result is negative on failure.
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

ShowPicturesRun runShowPictures(const QString& program, const QString& dataDir, const QStringList& files,
                                const QString& screenshot, int deadlineMs)
{
    ShowPicturesRun run;
    QList<QByteArray> arguments{QFile::encodeName(program), "--data-dir", QFile::encodeName(dataDir),
                                "--show-pictures"};
    for (const QString& file : files)
        arguments << QFile::encodeName(file);
    arguments << "--screenshot" << QFile::encodeName(screenshot);
    // argv points into the byte arrays held in arguments, so those arrays must outlive the
    // posix_spawn call.
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Set in this process's environment, so environ, which is passed to the child, carries it.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // What the program says about each damaged file is not the test's business.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A start failure is reported as exit code 127, with nothing measured.
    if (spawned != 0) {
        run.exitCode = 127;
        return run;
    }
    const int handle = openProcessHandle(pid);
    pollfd ended{handle, POLLIN, 0};
    // poll() returning 0 means the deadline passed. A missing handle is also counted as hung, and
    // the child is killed at once.
    if (handle < 0 || ::poll(&ended, 1, deadlineMs) == 0) {
        run.hung = true;
        ::kill(pid, SIGKILL);
    }
    if (handle >= 0)
        ::close(handle);
    // wait4 reaps the child, even after a kill, and fills ru_maxrss, which Linux reports in
    // kilobytes.
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.milliseconds = clock.elapsed();
    run.peakKb = usage.ru_maxrss;
    // A hung child ends by SIGKILL and so also records a signal; crashed() excludes it through
    // hung. exitCode stays -1 whenever a signal ended the run.
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

QString FuzzTally::summary() const
{
    // QString::arg fills the lowest-numbered placeholder first, so the calls fill %1 to %8 in
    // order and runsShowingPictures lands where %8 sits. Peak kilobytes become whole megabytes:
    // 1536*1024 gives 1536.
    return QStringLiteral("%1 files in %2 runs (%8 showing pictures): %3 hung, %4 crashed, %5 over the memory "
                          "bound; slowest run %6 ms, largest %7 MB")
        .arg(files)
        .arg(runs)
        .arg(hung)
        .arg(crashed)
        .arg(overMemory)
        .arg(worstMs)
        .arg(worstPeakKb / 1024)
        .arg(runsShowingPictures);
}

FuzzTally fuzzShowPictures(const QString& program, const QString& dataDir, const QStringList& files,
                           const QString& faultsFolder, const FuzzBounds& bounds)
{
    FuzzTally tally;
    tally.files = int(files.size());
    const QString screenshot = QDir(dataDir).filePath(QStringLiteral("../fuzz-screenshot.png"));
    const auto bad = [&bounds](const ShowPicturesRun& run) {
        return run.hung || run.crashed() || run.peakKb > bounds.peakKb;
    };
    // The first start of a data folder makes the demo clinic, which is not what is measured.
    if (!QFileInfo::exists(dataDir) && !files.isEmpty())
        runShowPictures(program, dataDir, {files.first()}, screenshot, 300000);
    // For 20 files, first takes the values 0, 8 and 16, giving batches of 8, 8 and 4. The warm-up
    // run above has a five-minute deadline, and its result is not counted.
    for (qsizetype first = 0; first < files.size(); first += kFilesPerRun) {
        const QStringList batch = files.mid(first, kFilesPerRun);
        const ShowPicturesRun run = runShowPictures(program, dataDir, batch, screenshot, bounds.deadlineMs);
        ++tally.runs;
        tally.worstMs = std::max(tally.worstMs, run.milliseconds);
        tally.worstPeakKb = std::max(tally.worstPeakKb, run.peakKb);
        tally.runsShowingPictures += run.exitCode == 0 ? 1 : 0;
        // Each counter rises at most once per bad run, however many of that run's files fail
        // alone.
        if (!bad(run))
            continue;
        tally.hung += run.hung ? 1 : 0;
        tally.crashed += run.crashed() ? 1 : 0;
        tally.overMemory += run.peakKb > bounds.peakKb ? 1 : 0;
        for (const QString& file : batch) {
            if (!bad(runShowPictures(program, dataDir, {file}, screenshot, bounds.deadlineMs)))
                continue;
            QDir().mkpath(faultsFolder);
            const QString kept = QDir(faultsFolder).filePath(QFileInfo(file).fileName());
            // QFile::copy does not overwrite, so an earlier copy with the same name is removed
            // first.
            QFile::remove(kept);
            QFile::copy(file, kept);
            tally.faults << kept;
        }
    }
    return tally;
}

} // namespace ortivue::test
