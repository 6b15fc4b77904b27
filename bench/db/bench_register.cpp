// The register's hot paths on a register of 1,000,000 picture rows for 10,000 patients,
// each measured through the record layer and, side by side, as the same statement through
// the SQLite C API on the same file. Both sides include opening and closing the database,
// as every operation of the workstation does.

#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbSchema.h"
#include "records/CaptureModule.h"
#include "records/Class_Capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>

using namespace ortivue;

namespace {

constexpr int patientCount = 10'000;
constexpr int visitsPerPatient = 10;
constexpr int picturesPerVisit = 10;

QString chartNo(int patient)
{
    return QString::number(100'000 + patient);
}

QString visitDate(int visit)
{
    return QStringLiteral("2003%1%2").arg(visit + 1, 2, 10, QLatin1Char('0')).arg(10 + visit);
}

QString registerLocation()
{
    return QDir(QStringLiteral(ORTIVUE_BENCH_CACHE_DIR)).filePath(QStringLiteral("bench-register"));
}

QString registerFile()
{
    return DbEngine::resolvedLocation(registerLocation());
}

bool check(int rc, sqlite3* db, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    return false;
}

// The register's own index statements, from every version of its schema.
QList<QByteArray> registerIndexStatements()
{
    QList<QByteArray> statements;
    for (int version = 1; version <= DbSchema::latestVersion(DbTables::Register); ++version) {
        for (const QString& statement : DbSchema::upgradeScript(DbTables::Register, version)) {
            if (statement.contains(QLatin1String(" index ")))
                statements << statement.toUtf8();
        }
    }
    return statements;
}

// Made once: the engine creates the tables, the rows go in through one prepared insert in one
// transaction with the indexes set aside, then the schema's own index statements build them
// again; all in a temporary file renamed when complete.
bool ensureRegister()
{
    if (QFile::exists(registerFile()))
        return true;
    const QString building = registerLocation() + QStringLiteral("-building");
    QFile::remove(DbEngine::resolvedLocation(building));
    QElapsedTimer timer;
    timer.start();
    {
        DbEngine engine;
        DbError error;
        if (!engine.create(building, DbTables::Register, error)) {
            std::fprintf(stderr, "create: %s\n", qPrintable(error.text));
            return false;
        }
    }
    sqlite3* db = nullptr;
    const QByteArray path = DbEngine::resolvedLocation(building).toUtf8();
    if (!check(sqlite3_open(path.constData(), &db), db, "open"))
        return false;
    sqlite3_exec(db, "pragma cache_size = -262144; pragma synchronous = off; pragma journal_mode = off", nullptr,
                 nullptr, nullptr);
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    QList<QByteArray> indexNames;
    {
        sqlite3_stmt* names = nullptr;
        sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'index' and tbl_name = 'capture' and sql is not null",
                           -1, &names, nullptr);
        while (sqlite3_step(names) == SQLITE_ROW)
            indexNames << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
        sqlite3_finalize(names);
    }
    for (const QByteArray& name : std::as_const(indexNames))
        check(sqlite3_exec(db, QByteArray("drop index \"" + name + '"').constData(), nullptr, nullptr, nullptr), db, "drop index");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
                             "values (?, ?, ?, ?, ?, ' ', 0, 0, 9, ' ', ' ', ' ')",
                             -1, &insert, nullptr),
          db, "prepare");
    bool ok = true;
    for (int patient = 0; ok && patient < patientCount; ++patient) {
        const QByteArray code = chartNo(patient).toUtf8();
        for (int visit = 0; ok && visit < visitsPerPatient; ++visit) {
            const QByteArray ymd = visitDate(visit).toUtf8();
            for (int picture = 1; ok && picture <= picturesPerVisit; ++picture) {
                const QByteArray number = QByteArray::number(picture);
                const QByteArray key = ymd + '^' + code + '^' + number;
                const QByteArray name = ymd + number;
                sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 3, ymd.constData(), int(ymd.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 4, picture);
                sqlite3_bind_text(insert, 5, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                ok = check(sqlite3_step(insert), db, "insert");
                sqlite3_reset(insert);
            }
        }
    }
    sqlite3_finalize(insert);
    for (const QByteArray& statement : registerIndexStatements())
        ok = ok && check(sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr), db, "index");
    ok = ok && check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_exec(db, "analyze", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (!ok || !QFile::rename(DbEngine::resolvedLocation(building), registerFile()))
        return false;
    std::fprintf(stderr, "generated %d picture rows in %.1f s\n", patientCount * visitsPerPatient * picturesPerVisit,
                 timer.elapsed() / 1000.0);
    return true;
}

// The same patients and dates on both sides of every comparison.
struct Picker {
    std::mt19937 random{20040301};
    int patient() { return int(random() % patientCount); }
    int visit() { return int(random() % visitsPerPatient); }
};

const char* const picNoMaxSql =
    "select max(picno) as MaxPicno from capture where tn1 = 0 and code = ? and ymd = ?";
const char* const visitDatesSql = "select ymd, picno from capture where code = ? order by ymd desc, picno asc";

void BM_PicNoMax_Records(benchmark::State& state)
{
    DbEngine engine;
    Picker pick;
    const QString location = registerLocation();
    for (auto _ : state) {
        DbError error;
        const auto highest = PicNo_Max(engine, location, chartNo(pick.patient()), visitDate(pick.visit()), error);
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
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, picNoMaxSql, -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, ymd.constData(), int(ymd.size()), SQLITE_STATIC);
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
        const int picture = 1 + round++ % 99;
        const QString key = QStringLiteral("29990101^bench^%1").arg(picture);
        record.Clear();
        record.setFindItem(key);
        record.setRec_Key(key);
        record.setRec_Code(QStringLiteral("bench"));
        record.setRec_Ymd(QStringLiteral("29990101"));
        record.setRec_PicNo(qint16(picture));
        record.setRec_PicNm(QStringLiteral("29990101%1").arg(picture));
        record.setRec_PicMm(QStringLiteral("소견 %1").arg(round));
        record.setRec_Tn(3, 9);
        if (!record.Insert())
            state.SkipWithError("insert failed");
    }
}

constexpr int repetitions = 7;

BENCHMARK(BM_PicNoMax_Records)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_PicNoMax_SqliteCApi)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitDates_Records)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitDates_SqliteCApi)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_CaptureInsert)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!ensureRegister())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
