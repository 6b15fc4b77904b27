// `--verify` over a clinic of 100,000 filed pictures, quick (size and time of writing
// trusted) and full (every file hashed on all cores), beside sha256sum over the same files
// with the same number of processes. The files are small so that the set fits a test disk;
// the quick check's cost is the listing and the register, not the bytes.

#include "history/FileContent.h"
#include "history/PictureVerify.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace ortivue;

namespace {

// Files are spread 99 to a chart: picture i goes to chart 1000 + i / 99 as number i % 99 + 1, so i
// = 98 is chart 1000 number 99, i = 99 is chart 1001 number 1, and the last, i = 99999, is chart
// 2010 number 10.
constexpr int kPictures = 100000;
const QString kYmd = QStringLiteral("20240315");

// Builds the clinic's register and files once; ready is true only when every file is written and
// every row is committed.
struct Clinic {
    QTemporaryDir folder;
    DbEngine engine;
    QString registerLocation;
    QString pictures;
    bool ready = false;

    Clinic()
    {
        registerLocation = folder.filePath(QStringLiteral("register"));
        pictures = folder.filePath(QStringLiteral("pictures"));
        QDir().mkpath(pictures);
        DbError error;
        if (!engine.create(registerLocation, DbTables::Register, error))
            return;
        auto connection = engine.open(registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
        // All 200,000 rows go into one transaction, committed at the end; any early return leaves
        // ready false.
        if (!connection || !connection->begin(error))
            return;
        QRandomGenerator random(24);
        // 2048 bytes per file, filled four at a time with random words; 2048 is a multiple of 4,
        // so no write runs past the end.
        QByteArray bytes(2048, Qt::Uninitialized);
        for (int i = 0; i < kPictures; ++i) {
            const QString chartNo = QString::number(1000 + i / 99);
            const int number = i % 99 + 1;
            const QString name = chartNo + u'.' + kYmd + QString::number(number);
            for (qsizetype b = 0; b < bytes.size(); b += 4)
                *reinterpret_cast<quint32*>(bytes.data() + b) = random.generate();
            QFile file(pictures + u'/' + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return;
            file.close();
            // Hash and size come from the bytes written, and the time from the file after closing,
            // in UTC, so the register matches the disk and a clean verify finds nothing.
            FileContent content{sha256Of(bytes), bytes.size(), QFileInfo(file.fileName()).lastModified().toUTC()};
            if (!connection->exec(
                    QStringLiteral("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, "
                                   "tn3, tt1, tt2, tt3) values (?, ?, ?, ?, ?, ' ', 0, 0, 9, ' ', ' ', ' ')"),
                    {kYmd + u'^' + chartNo + u'^' + QString::number(number), chartNo, kYmd, number,
                     kYmd + QString::number(number)},
                    error) ||
                !connection->exec(QStringLiteral("insert into picture_content (file, sha256, size, written_utc) "
                                                 "values (?, ?, ?, ?)"),
                                  {name, content.sha256, content.size, utcText(content.written)}, error))
                return;
        }
        ready = connection->commit(error);
    }
};

Clinic& clinic()
{
    // Static, so the 100,000 files are made once per process; main calls clinic before the runs,
    // so that work is never timed.
    static Clinic made;
    return made;
}

void runVerify(benchmark::State& state, bool full)
{
    if (!clinic().ready) {
        state.SkipWithError("clinic not made");
        return;
    }
    for (auto _ : state) {
        // A new engine each iteration, so no opened register carries over between runs.
        DbEngine engine; // a fresh start, as the command has
        VerifyRequest request{clinic().registerLocation, clinic().pictures, full, {}};
        const VerifyReport report = verifyPictures(engine, request);
        // A pass needs the check to have run and to report no findings at all.
        if (!report.ran || !report.findings.isEmpty())
            state.SkipWithError("verify failed");
    }
    // Reported as a counter beside the times.
    state.counters["pictures"] = kPictures;
}

void BM_VerifyQuick(benchmark::State& state)
{
    runVerify(state, false);
}

void BM_VerifyFull(benchmark::State& state)
{
    runVerify(state, true);
}

// The yardstick of the full check: sha256sum over the same files, one process per core.
void BM_Sha256sumSameFiles(benchmark::State& state)
{
    // find lists the files, xargs hands 2000 names to each sha256sum and runs up to
    // idealThreadCount of them at once; the 100,000 files make 50 calls, and the output is thrown
    // away.
    const QString command =
        QStringLiteral("cd '%1' && find . -maxdepth 1 -type f -print0 | xargs -0 -n 2000 -P %2 sha256sum > /dev/null")
            .arg(clinic().pictures)
            .arg(QThread::idealThreadCount());
    for (auto _ : state)
        if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) != 0)
            state.SkipWithError("sha256sum failed");
}

// Times keyed by function name; with Iterations(3) and no repetitions each benchmark gives one
// run, whose time per iteration is kept.
std::map<std::string, double>& meanSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

// Keeps each benchmark's time, to print the full check against sha256sum after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints results as a table, with counters in their own columns.
    RatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            meanSeconds()[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

BENCHMARK(BM_VerifyQuick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VerifyFull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sha256sumSameFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Makes the clinic before any benchmark starts, so all three read the same files and register.
    clinic();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto full = meanSeconds().find("BM_VerifyFull");
    const auto yardstick = meanSeconds().find("BM_Sha256sumSameFiles");
    // The ratio is printed only when both benchmarks ran and the yardstick took more than zero
    // time, so it never divides by zero.
    if (full != meanSeconds().end() && yardstick != meanSeconds().end() && yardstick->second > 0)
        std::printf("--verify --full / sha256sum on the same files: %.2fx\n", full->second / yardstick->second);
    return 0;
}
