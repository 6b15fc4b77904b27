// The visit picker's two lists for a patient with 200 visits in a register of 1,000,000
// picture rows, and the patient search by name prefix in 100,000 patients, each through the
// record layer with its database opened and closed as the windows do.

#include "platform/db/DbEngine.h"
#include "platform/db/DbSchema.h"
#include "records/PersonSearch.h"
#include "records/VisitRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>

using namespace ortivue;

namespace {

constexpr int kRegisterRows = 1'000'000;
constexpr int kBusyVisits = 200;
constexpr int kBusyPicturesPerVisit = 5;
constexpr int kOtherVisits = 10;
constexpr int kOtherPicturesPerVisit = 10;
constexpr int kPatients = 100'000;
const QString kBusyPatient = QStringLiteral("900001");

QString cached(const QString& name)
{
    return QDir(QStringLiteral(ORTIVUE_BENCH_CACHE_DIR)).filePath(name);
}

QString visitDate(int visit)
{
    // 200 distinct dates: two visits a month over years.
    return QStringLiteral("%1%2%3")
        .arg(1990 + visit / 24)
        .arg(visit % 24 / 2 + 1, 2, 10, QLatin1Char('0'))
        .arg(visit % 2 ? 20 : 5, 2, 10, QLatin1Char('0'));
}

bool check(int rc, sqlite3* db, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    return false;
}

// Makes a table set's database once: the engine creates the schema, the rows go in through
// one prepared statement in one transaction, and the file is renamed when complete.
bool ensureDatabase(const QString& location, DbTables tables, const char* insertSql,
                    const std::function<bool(sqlite3*, sqlite3_stmt*)>& fill)
{
    const QString file = DbEngine::resolvedLocation(location);
    if (QFile::exists(file))
        return true;
    const QString building = location + QStringLiteral("-building");
    QFile::remove(DbEngine::resolvedLocation(building));
    QElapsedTimer timer;
    timer.start();
    {
        DbEngine engine;
        DbError error;
        if (!engine.create(building, tables, error)) {
            std::fprintf(stderr, "create: %s\n", qPrintable(error.text));
            return false;
        }
    }
    sqlite3* db = nullptr;
    const QByteArray path = DbEngine::resolvedLocation(building).toUtf8();
    if (!check(sqlite3_open(path.constData(), &db), db, "open"))
        return false;
    sqlite3_exec(db, "pragma synchronous = off; pragma journal_mode = off; begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    bool ok = check(sqlite3_prepare_v2(db, insertSql, -1, &insert, nullptr), db, "prepare") && fill(db, insert);
    sqlite3_finalize(insert);
    ok = ok && check(sqlite3_exec(db, "commit; analyze", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    if (!ok || !QFile::rename(DbEngine::resolvedLocation(building), file))
        return false;
    std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(file), timer.elapsed() / 1000.0);
    return true;
}

bool insertPicture(sqlite3* db, sqlite3_stmt* insert, const QByteArray& code, const QByteArray& ymd, int number)
{
    const QByteArray picno = QByteArray::number(number);
    const QByteArray key = ymd + '^' + code + '^' + picno;
    const QByteArray name = ymd + picno;
    sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, ymd.constData(), int(ymd.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, number);
    sqlite3_bind_text(insert, 5, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool ok = check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
    return ok;
}

bool ensureRegister()
{
    return ensureDatabase(
        cached(QStringLiteral("pickers-register")), DbTables::Register,
        "insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
        "values (?, ?, ?, ?, ?, ' ', 0, 0, 9, '대', '소', ' ')",
        [](sqlite3* db, sqlite3_stmt* insert) {
            int rows = 0;
            const QByteArray busy = kBusyPatient.toUtf8();
            for (int visit = 0; visit < kBusyVisits; ++visit)
                for (int number = 1; number <= kBusyPicturesPerVisit; ++number, ++rows)
                    if (!insertPicture(db, insert, busy, visitDate(visit).toUtf8(), number))
                        return false;
            for (int patient = 0; rows < kRegisterRows; ++patient) {
                const QByteArray code = QByteArray::number(100'000 + patient);
                for (int visit = 0; visit < kOtherVisits && rows < kRegisterRows; ++visit)
                    for (int number = 1; number <= kOtherPicturesPerVisit && rows < kRegisterRows; ++number, ++rows)
                        if (!insertPicture(db, insert, code, visitDate(visit * 7 % kBusyVisits).toUtf8(), number))
                            return false;
            }
            return true;
        });
}

// Korean names from common family names and given-name syllables.
QString patientName(int i)
{
    static const QStringList family{"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임", "한", "오", "서", "신", "권"};
    static const QStringList first{"민", "서", "지", "현", "준", "우", "하", "도", "예", "수", "영", "진", "은", "성", "재"};
    static const QStringList second{"호", "연", "아", "원", "희", "빈", "율", "윤", "준", "경", "숙", "철", "미", "석", "훈"};
    return family[i % family.size()] + first[i / 15 % first.size()] + second[i / 225 % second.size()];
}

bool ensurePatients()
{
    return ensureDatabase(cached(QStringLiteral("pickers-person")), DbTables::Patients,
                          "insert into person (code, nm, id, pnm5, pid, tel) values (?, ?, '8001011234567', ' ', ' ', '02')",
                          [](sqlite3* db, sqlite3_stmt* insert) {
                              for (int i = 0; i < kPatients; ++i) {
                                  const QByteArray code = QByteArray::number(200'000 + i);
                                  const QByteArray name = patientName(i).toUtf8();
                                  sqlite3_bind_text(insert, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                                  sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                                  if (!check(sqlite3_step(insert), db, "insert"))
                                      return false;
                                  sqlite3_reset(insert);
                              }
                              return true;
                          });
}

// The same patients with an index on the name, as a clinic's table may carry it. Tables
// made by the present schema have it already.
bool ensureIndexedPatients()
{
    const QString indexed = DbEngine::resolvedLocation(cached(QStringLiteral("pickers-person-indexed")));
    if (QFile::exists(indexed))
        return true;
    const QString building = indexed + QStringLiteral("-building");
    QFile::remove(building);
    if (!QFile::copy(DbEngine::resolvedLocation(cached(QStringLiteral("pickers-person"))), building))
        return false;
    sqlite3* db = nullptr;
    const QByteArray path = building.toUtf8();
    bool ok = check(sqlite3_open(path.constData(), &db), db, "open")
              && check(sqlite3_exec(db, "create index if not exists person_nm on person (nm); analyze", nullptr, nullptr, nullptr), db,
                       "index");
    sqlite3_close(db);
    return ok && QFile::rename(building, indexed);
}

void BM_VisitPicker_DateList(benchmark::State& state)
{
    DbEngine engine;
    VisitRegister visits(engine, cached(QStringLiteral("pickers-register")));
    for (auto _ : state) {
        QList<VisitDate> dates;
        DbError error;
        if (!visits.listDates(kBusyPatient, dates, error) || dates.size() != kBusyVisits)
            state.SkipWithError("wrong date list");
        benchmark::DoNotOptimize(dates);
    }
}

void BM_VisitPicker_PictureList(benchmark::State& state)
{
    DbEngine engine;
    VisitRegister visits(engine, cached(QStringLiteral("pickers-register")));
    int visit = 0;
    for (auto _ : state) {
        QStringList files;
        DbError error;
        if (!visits.listPictures(kBusyPatient, visitDate(visit++ % kBusyVisits), files, error)
            || files.size() != kBusyPicturesPerVisit)
            state.SkipWithError("wrong picture list");
        benchmark::DoNotOptimize(files);
    }
}

void BM_VisitPicker_PictureListAllDates(benchmark::State& state)
{
    DbEngine engine;
    VisitRegister visits(engine, cached(QStringLiteral("pickers-register")));
    for (auto _ : state) {
        QStringList files;
        DbError error;
        if (!visits.listPictures(kBusyPatient, kAllDates, files, error)
            || files.size() != kBusyVisits * kBusyPicturesPerVisit)
            state.SkipWithError("wrong picture list");
        benchmark::DoNotOptimize(files);
    }
}

void BM_PatientSearch_NamePrefix(benchmark::State& state, const char* table)
{
    DbEngine engine;
    PersonSearch search(engine, cached(QString::fromLatin1(table)));
    const QStringList prefixes{"김", "이민", "박서", "최", "정지"};
    int round = 0;
    for (auto _ : state) {
        QList<PersonRow> rows;
        DbError error;
        if (!search.byName(prefixes[round++ % prefixes.size()], true, rows, error) || rows.size() != PersonSearch::kMaxRows)
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_PatientSearch_ExactName(benchmark::State& state, const char* table)
{
    DbEngine engine;
    PersonSearch search(engine, cached(QString::fromLatin1(table)));
    for (auto _ : state) {
        QList<PersonRow> rows;
        DbError error;
        if (!search.byName(patientName(1234), false, rows, error) || rows.isEmpty())
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(rows);
    }
}

constexpr int kRepetitions = 7;

BENCHMARK(BM_VisitPicker_DateList)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitPicker_PictureList)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitPicker_PictureListAllDates)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PatientSearch_NamePrefix, table_as_created, "pickers-person")
    ->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PatientSearch_NamePrefix, name_indexed, "pickers-person-indexed")
    ->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PatientSearch_ExactName, table_as_created, "pickers-person")
    ->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PatientSearch_ExactName, name_indexed, "pickers-person-indexed")
    ->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!ensureRegister() || !ensurePatients() || !ensureIndexedPatients())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
