// The register's hot paths on a register of 1,000,000 picture rows for 10,000 patients,
// each measured through the record layer and, side by side, as the same statement through
// the SQLite C API on the same file. Both sides include opening and closing the database,
// as every operation of the workstation does.

#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbSchema.h"
#include "records/CaptureModule.h"
#include "workstation/Class_Capture.h"
#include "support/BenchMain.h"
#include "support/SqliteBulkLoad.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>

using namespace ortivue;

namespace {

// The register holds patientCount × visitsPerPatient × picturesPerVisit rows: 10,000 × 10 × 10 =
// 1,000,000.
constexpr int patientCount = 10'000;
constexpr int visitsPerPatient = 10;
constexpr int picturesPerVisit = 10;

// Offsetting by 100,000 keeps every chart number six digits long, from "100000" for patient 0 to
// "109999" for patient 9,999.
QString chartNo(int patient)
{
    return QString::number(100'000 + patient);
}

// Visit 0 gives "20030110" and visit 9 gives "20031019": month visit+1 zero-padded, then day
// 10+visit, so each patient's ten dates are distinct and sort in visit order.
QString visitDate(int visit)
{
    return QStringLiteral("2003%1%2").arg(visit + 1, 2, 10, QLatin1Char('0')).arg(10 + visit);
}

QString registerLocation()
{
    return bench::cachedLocation(QStringLiteral("bench-register"));
}

QString registerFile()
{
    // The C API side opens this resolved file path, so both sides of each comparison read the same
    // database file.
    return DbEngine::resolvedLocation(registerLocation());
}

bool ensureRegister()
{
    // The filler returns false at the first row that fails to insert, which stops the loading and
    // hands the failure back to the caller.
    return bench::ensureSqliteDatabase({registerLocation(), DbTables::Register, bench::pictureInsertSql().constData(),
                                        [](sqlite3* db, sqlite3_stmt* insert) {
                                            for (int patient = 0; patient < patientCount; ++patient) {
                                                const QByteArray code = chartNo(patient).toUtf8();
                                                for (int visit = 0; visit < visitsPerPatient; ++visit) {
                                                    const QByteArray ymd = visitDate(visit).toUtf8();
                                                    // Pictures are numbered from 1 to picturesPerVisit,
                                                    // so the highest number of any visit is 10.
                                                    for (int picture = 1; picture <= picturesPerVisit; ++picture)
                                                        if (!bench::insertPictureRow(db, insert, code, ymd, picture))
                                                            return false;
                                                }
                                            }
                                            return true;
                                        }});
}

// The same patients and dates on both sides of every comparison.
struct Picker {
    // A fixed seed gives every benchmark that builds its own Picker the same sequence of draws.
    std::mt19937 random{20040301};
    int patient() { return int(random() % patientCount); }
    int visit() { return int(random() % visitsPerPatient); }
};

// Any chart number and date drawn by Picker names a filled visit, so the expected maximum is
// picturesPerVisit.
const char* const picNoMaxSql = "select max(picno) as MaxPicno from capture where tn1 = 0 and code = ? and ymd = ?";
// Sorting by date puts all rows of one visit next to each other, so dropping consecutive repeats
// of ymd leaves one entry per visit.
const char* const visitDatesSql = "select ymd, picno from capture where code = ? order by ymd desc, picno asc";

void BM_PicNoMax_Records(benchmark::State& state)
{
    DbEngine engine;
    Picker pick;
    const QString location = registerLocation();
    for (auto _ : state) {
        DbError error;
        const auto highest = PicNo_Max(engine, location, chartNo(pick.patient()), visitDate(pick.visit()), error);
        // Any result other than "10", or no result at all, marks the run as failed rather than
        // timing a wrong answer.
        if (!highest || *highest != QLatin1String("10"))
            state.SkipWithError("PicNo_Max gave no answer");
        benchmark::DoNotOptimize(highest);
    }
}

void BM_PicNoMax_SqliteCApi(benchmark::State& state)
{
    Picker pick;
    const QByteArray path = registerFile().toUtf8();
    for (auto _ : state) {
        const QByteArray code = chartNo(pick.patient()).toUtf8();
        const QByteArray ymd = visitDate(pick.visit()).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // With a busy timeout, the connection waits up to 5,000 ms for a lock instead of failing
        // at once with SQLITE_BUSY.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, picNoMaxSql, -1, &statement, nullptr);
        // SQLITE_STATIC tells SQLite not to copy the bytes; code and ymd outlive the statement,
        // which is finalized before they go out of scope.
        sqlite3_bind_text(statement, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, ymd.constData(), int(ymd.size()), SQLITE_STATIC);
        // max() always yields one row, with 0 from sqlite3_column_int when nothing matched, so -1
        // remains only when the step itself fails.
        int highest = -1;
        if (sqlite3_step(statement) == SQLITE_ROW)
            highest = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (highest != picturesPerVisit)
            state.SkipWithError("no answer");
        benchmark::DoNotOptimize(highest);
    }
}

void BM_VisitDates_Records(benchmark::State& state)
{
    DbEngine engine;
    Picker pick;
    const QString location = registerLocation();
    for (auto _ : state) {
        QStringList dates;
        DbError error;
        // The connection lives only inside this block, so opening and closing it fall within each
        // timed iteration.
        if (auto connection = engine.open(location, DbAccess::ReadOnly, DbTables::Register, error)) {
            QSqlQuery query;
            if (connection->exec(query, QString::fromLatin1(visitDatesSql), {chartNo(pick.patient())}, error)) {
                while (query.next()) {
                    const QString ymd = query.value(0).toString();
                    if (dates.isEmpty() || dates.last() != ymd)
                        dates << ymd;
                }
            }
        }
        // A failed open or query leaves dates empty, and that is reported here like a wrong count.
        if (dates.size() != visitsPerPatient)
            state.SkipWithError("wrong visit list");
        benchmark::DoNotOptimize(dates);
    }
}

void BM_VisitDates_SqliteCApi(benchmark::State& state)
{
    Picker pick;
    const QByteArray path = registerFile().toUtf8();
    for (auto _ : state) {
        const QByteArray code = chartNo(pick.patient()).toUtf8();
        QStringList dates;
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, visitDatesSql, -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // sqlite3_column_bytes is read after sqlite3_column_text, so it gives the UTF-8 byte
            // length of the text just fetched.
            const QString ymd = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                                  sqlite3_column_bytes(statement, 0));
            if (dates.isEmpty() || dates.last() != ymd)
                dates << ymd;
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (dates.size() != visitsPerPatient)
            state.SkipWithError("wrong visit list");
        benchmark::DoNotOptimize(dates);
    }
}

// Open, seek, write, commit, close. The keys repeat from run to run, so the rows are replaced
// and the cached register does not grow.
void BM_CaptureInsert(benchmark::State& state)
{
    DbEngine engine;
    ScriptedAsker asker;
    Class_Capture record(engine, asker);
    record.setDbPath(registerLocation());
    int round = 0;
    for (auto _ : state) {
        // Picture numbers cycle through 1 to 99: round 0 gives 1, round 98 gives 99, and round 99
        // gives 1 again, so at most 99 keys are ever written.
        const int picture = 1 + round++ % 99;
        // The date 29990101 and the code "bench" lie outside the generated chart numbers and 2003
        // dates, so these rows never collide with the million preloaded ones.
        const QString key = QStringLiteral("29990101^bench^%1").arg(picture);
        record.Clear();
        record.setFindItem(key);
        record.setRec_Key(key);
        record.setRec_Code(QStringLiteral("bench"));
        record.setRec_Ymd(QStringLiteral("29990101"));
        record.setRec_PicNo(qint16(picture));
        record.setRec_PicNm(QStringLiteral("29990101%1").arg(picture));
        // round has already been incremented, so this text changes on every iteration even when
        // the key repeats.
        record.setRec_PicMm(QStringLiteral("소견 %1").arg(round));
        record.setRec_Tn(3, 9);
        if (!record.Insert())
            state.SkipWithError("insert failed");
    }
}

// Each benchmark runs seven times, and with aggregates-only reporting, only the summary across
// those runs is printed.
constexpr int repetitions = 7;

BENCHMARK(BM_PicNoMax_Records)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_PicNoMax_SqliteCApi)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitDates_Records)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitDates_SqliteCApi)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CaptureInsert)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // ensureRegister is handed over as the preparation step, so the million-row register has to be
    // in place for the benchmarks to measure against it.
    return bench::runBenchmarks<QCoreApplication>(argc, argv, ensureRegister);
}
