// Start-up: from the command to the first window painted and saved (`ortivue --screenshot`;
// the time the screenshot file was written, the benchmark's time), with wall clock to the
// end of the process and processor time of the whole process, beside its yardstick run in turn on the
// same cores: an empty Qt Widgets window of the same size started, shown, grabbed and saved
// (startup_empty_window). Warm caches: the program, its libraries and the clinic's files
// are in the page cache after the first run (a clinic starts the program more than once a
// day; a cold disk measures the disk). Two first windows: the capture window with the test
// camera's live video (saved once its first frame is painted) and the comparison board.
// The demo clinic is made once, before the runs.
//
// Both programs write their screenshot in the same format, and the time is taken when the
// file is written. As PNG (the old yardstick, kept for comparison) the live video's noise
// costs the workstation far more to compress than the plain grey of the empty window: a
// third of the workstation's time went to encoding, not to starting. As BMP (`bmp:1`, the
// yardstick of the goal) the writing costs both sides the same, so the ratio is that of the
// first windows painted.
#include "support/BenchMain.h"

#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace ortivue;

namespace {

struct Finished {
    bool ok = false;
    double wallMs = 0;    // to the end of the process
    double cpuMs = 0;     // of the whole process
    double paintedMs = 0; // to the screenshot written: the first window painted, grabbed and saved
};

double realtimeMs(const timespec& t)
{
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Runs a program to its end, as a shell would start it, with what it prints thrown away.
// `shot` is the screenshot it writes once its first window is painted.
Finished run(const QStringList& command, const QString& shot)
{
    QFile::remove(shot);
    std::vector<QByteArray> bytes;
    for (const QString& part : command)
        bytes.push_back(part.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& part : bytes)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    timespec startedAt{};
    clock_gettime(CLOCK_REALTIME, &startedAt);
    pid_t child = 0;
    Finished result;
    if (posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) == child) {
            result.wallMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
            result.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
            struct stat written {};
            result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && stat(qPrintable(shot), &written) == 0;
            result.paintedMs = realtimeMs(written.st_mtim) - realtimeMs(startedAt);
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    return result;
}

enum FirstWindow { CaptureWindow, Board };

struct Clinic {
    QTemporaryDir folder;
    QString data[2];
    bool made = false;
    Clinic()
    {
        // The camera's per-user settings stay in this run's own folder.
        qputenv("XDG_CONFIG_HOME", QDir(folder.path()).filePath(QStringLiteral("config")).toLocal8Bit());
        for (int window : {CaptureWindow, Board}) {
            data[window] = QDir(folder.path()).filePath(window == CaptureWindow ? "capture" : "board");
            if (!run({QStringLiteral(ORTIVUE_PROGRAM), "--data-dir", data[window], "--screenshot", shot()}, shot()).ok)
                return;
        }
        // The board first: the clinic does not start in capture mode.
        ScriptedAsker asker;
        Workstation workstation(data[Board], asker);
        DbError error;
        auto setup =
            workstation.db().open(QDir(data[Board]).filePath("setup.mdb"), DbAccess::ReadWrite, DbTables::Setup, error);
        made = setup && setup->exec("update setup set nm = ' ' where code = ?", {498}, error);
    }
    QString shot(bool bmp = false) const { return QDir(folder.path()).filePath(bmp ? "shot.bmp" : "shot.png"); }
};

Clinic& clinic()
{
    static Clinic made;
    return made;
}

void BM_StartUp(benchmark::State& state)
{
    const auto window = FirstWindow(state.range(0));
    const bool bmp = state.range(1) != 0;
    if (!clinic().made) {
        state.SkipWithError("the demo clinic could not be made");
        return;
    }
    // The sizes of the capture window and of the board.
    const QString size[2][2] = {{"800", "577"}, {"795", "580"}};
    const QString shot = clinic().shot(bmp);
    const QStringList program = {QStringLiteral(ORTIVUE_PROGRAM), "--data-dir", clinic().data[window], "--screenshot",
                                 shot};
    const QStringList empty = {QStringLiteral(EMPTY_WINDOW_PROGRAM), size[window][0], size[window][1], shot};
    double wall = 0, cpu = 0, painted = 0, emptyWall = 0, emptyCpu = 0, emptyPainted = 0;
    int runs = 0;
    for (auto _ : state) {
        const Finished yardstick = run(empty, shot);
        const Finished started = run(program, shot);
        if (!yardstick.ok || !started.ok) {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime(started.paintedMs / 1000.0);
        wall += started.wallMs;
        cpu += started.cpuMs;
        painted += started.paintedMs;
        emptyWall += yardstick.wallMs;
        emptyCpu += yardstick.cpuMs;
        emptyPainted += yardstick.paintedMs;
        ++runs;
    }
    state.counters["painted ms"] = painted / runs;
    state.counters["wall ms"] = wall / runs;
    state.counters["cpu ms"] = cpu / runs;
    state.counters["empty window painted ms"] = emptyPainted / runs;
    state.counters["empty window wall ms"] = emptyWall / runs;
    state.counters["empty window cpu ms"] = emptyCpu / runs;
    state.counters["x empty window painted"] = painted / emptyPainted;
    state.counters["x empty window wall"] = wall / emptyWall;
    state.counters["x empty window cpu"] = cpu / emptyCpu;
}
BENCHMARK(BM_StartUp)
    ->ArgNames({"board", "bmp"})
    ->ArgsProduct({{CaptureWindow, Board}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
