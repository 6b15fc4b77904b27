// The visit picker's two lists for a patient with 200 visits in a register of 1,000,000
// picture rows, and the patient search by name prefix in 100,000 patients, each through the
// record layer with its database opened and closed as the windows do.

#include "platform/db/DbEngine.h"
#include "platform/db/DbSchema.h"
#include "records/PersonSearch.h"
#include "records/VisitRegister.h"
#include "support/BenchMain.h"
#include "support/SqliteBulkLoad.h"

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

// Builds cached SQLite files and then times the record layer's picker and search queries against
// them. The register holds the busy patient's 1,000 rows (200 visits of 5 pictures), then filler
// patients with 10 visits of 10 pictures until exactly 1,000,000 rows. The patient table holds
// 100,000 generated names and is copied once more with a name index added. Each benchmark opens
// its DbEngine and its VisitRegister or PersonSearch once and repeats one query per iteration. It
// skips with an error when the row count differs from what the generated data guarantees.
constexpr int kRegisterRows = 1'000'000;
constexpr int kBusyVisits = 200;
constexpr int kBusyPicturesPerVisit = 5;
constexpr int kOtherVisits = 10;
constexpr int kOtherPicturesPerVisit = 10;
constexpr int kPatients = 100'000;
const QString kBusyPatient = QStringLiteral("900001");

// Each visit gets its own year, month and half-month, so the 200 dates are distinct: visit 0 gives
// 19900105, visit 23 gives 19901220, visit 24 gives 19910105 and visit 199 gives 19980420.
QString visitDate(int visit)
{
    // 200 distinct dates: two visits a month over years.
    return QStringLiteral("%1%2%3")
        .arg(1990 + visit / 24)
        .arg(visit % 24 / 2 + 1, 2, 10, QLatin1Char('0'))
        .arg(visit % 2 ? 20 : 5, 2, 10, QLatin1Char('0'));
}

bool ensureRegister()
{
    // Static so the bytes handed over through constData() stay alive however long the builder
    // keeps the pointer.
    static const QByteArray insertSql = bench::pictureInsertSql("'대'", "'소'");
    return bench::ensureSqliteDatabase(
        {bench::cachedLocation(QStringLiteral("pickers-register")), DbTables::Register, insertSql.constData(),
         [](sqlite3* db, sqlite3_stmt* insert) {
             // Counts rows across both loops, so the filler loop stops at kRegisterRows exactly.
             int rows = 0;
             const QByteArray busy = kBusyPatient.toUtf8();
             for (int visit = 0; visit < kBusyVisits; ++visit)
                 for (int number = 1; number <= kBusyPicturesPerVisit; ++number, ++rows)
                     if (!bench::insertPictureRow(db, insert, busy, visitDate(visit).toUtf8(), number))
                         return false;
             // Filler codes run from 100000 up: (1,000,000 - 1,000) / 100 = 9,990 patients, codes
             // 100000 to 109989, which never meet the busy patient's 900001.
             for (int patient = 0; rows < kRegisterRows; ++patient) {
                 const QByteArray code = QByteArray::number(100'000 + patient);
                 for (int visit = 0; visit < kOtherVisits && rows < kRegisterRows; ++visit)
                     for (int number = 1; number <= kOtherPicturesPerVisit && rows < kRegisterRows; ++number, ++rows)
                         if (!bench::insertPictureRow(db, insert, code, visitDate(visit * 7 % kBusyVisits).toUtf8(),
                                                      number))
                             return false;
             }
             return true;
         }});
}

// Korean names from common family names and given-name syllables.
QString patientName(int i)
{
    static const QStringList family{"김", "이", "박", "최", "정", "강", "조", "윤",
                                    "장", "임", "한", "오", "서", "신", "권"};
    static const QStringList first{"민", "서", "지", "현", "준", "우", "하", "도",
                                   "예", "수", "영", "진", "은", "성", "재"};
    static const QStringList second{"호", "연", "아", "원", "희", "빈", "율", "윤",
                                    "준", "경", "숙", "철", "미", "석", "훈"};
    // The three indices cycle with periods 15, 225 and 3375, so each name recurs about 29 or 30
    // times among the 100,000 patients.
    return family[i % family.size()] + first[i / 15 % first.size()] + second[i / 225 % second.size()];
}

bool ensurePatients()
{
    // Without the name index: a clinic's own patient table may have none.
    return bench::ensureSqliteDatabase(
        {bench::cachedLocation(QStringLiteral("pickers-person")), DbTables::Patients,
         "insert into person (code, nm, id, pnm5, pid, tel) values (?, ?, '8001011234567', ' ', ' ', '02')",
         [](sqlite3* db, sqlite3_stmt* insert) {
             // Codes start at 200000; only code and name vary, and every other column takes the
             // constant from the insert text.
             for (int i = 0; i < kPatients; ++i) {
                 const QByteArray code = QByteArray::number(200'000 + i);
                 const QByteArray name = patientName(i).toUtf8();
                 // SQLITE_TRANSIENT makes SQLite copy the text, since code and name are destroyed
                 // at the end of each loop turn.
                 sqlite3_bind_text(insert, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                 sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                 if (!bench::sqliteOk(sqlite3_step(insert), db, "insert"))
                     return false;
                 // Resetting lets the same prepared insert be bound and stepped again for the next
                 // patient.
                 sqlite3_reset(insert);
             }
             return true;
         },
         false});
}

// The same patients with an index on the name, as a clinic's table may carry it. Tables
// made by the present schema have it already.
bool ensureIndexedPatients()
{
    // An existing indexed file is reused, so the index is built at most once per cache.
    const QString indexed = DbEngine::resolvedLocation(bench::cachedLocation(QStringLiteral("pickers-person-indexed")));
    if (QFile::exists(indexed))
        return true;
    // Work happens under a separate name and is renamed only after the index and analyze succeed,
    // so a half-built file never passes the exists check above; the leftover is removed first
    // because QFile::copy does not overwrite.
    const QString building = indexed + QStringLiteral("-building");
    QFile::remove(building);
    if (!QFile::copy(DbEngine::resolvedLocation(bench::cachedLocation(QStringLiteral("pickers-person"))), building))
        return false;
    sqlite3* db = nullptr;
    const QByteArray path = building.toUtf8();
    bool ok =
        bench::sqliteOk(sqlite3_open(path.constData(), &db), db, "open") &&
        bench::sqliteOk(sqlite3_exec(db, "create index person_nm on person (nm); analyze", nullptr, nullptr, nullptr),
                        db, "index");
    // Closed on every path, including a failed open.
    sqlite3_close(db);
    return ok && QFile::rename(building, indexed);
}

void BM_VisitPicker_DateList(benchmark::State& state)
{
    DbEngine engine;
    VisitRegister visits(engine, bench::cachedLocation(QStringLiteral("pickers-register")));
    for (auto _ : state) {
        QList<VisitDate> dates;
        DbError error;
        // Exactly 200 dates are expected, which holds only while visitDate gives distinct values.
        if (!visits.listDates(kBusyPatient, dates, error) || dates.size() != kBusyVisits)
            state.SkipWithError("wrong date list");
        benchmark::DoNotOptimize(dates);
    }
}

void BM_VisitPicker_PictureList(benchmark::State& state)
{
    DbEngine engine;
    VisitRegister visits(engine, bench::cachedLocation(QStringLiteral("pickers-register")));
    int visit = 0;
    for (auto _ : state) {
        QStringList files;
        DbError error;
        // Cycling through the dates means each iteration asks for a different visit, every one of
        // which holds 5 pictures.
        if (!visits.listPictures(kBusyPatient, visitDate(visit++ % kBusyVisits), files, error) ||
            files.size() != kBusyPicturesPerVisit)
            state.SkipWithError("wrong picture list");
        benchmark::DoNotOptimize(files);
    }
}

void BM_VisitPicker_PictureListAllDates(benchmark::State& state)
{
    DbEngine engine;
    VisitRegister visits(engine, bench::cachedLocation(QStringLiteral("pickers-register")));
    for (auto _ : state) {
        QStringList files;
        DbError error;
        // kAllDates asks for every visit at once: 200 × 5 = 1,000 files.
        if (!visits.listPictures(kBusyPatient, kAllDates, files, error) ||
            files.size() != kBusyVisits * kBusyPicturesPerVisit)
            state.SkipWithError("wrong picture list");
        benchmark::DoNotOptimize(files);
    }
}

void BM_PatientSearch_NamePrefix(benchmark::State& state, const char* table)
{
    DbEngine engine;
    PersonSearch search(engine, bench::cachedLocation(QString::fromLatin1(table)));
    // Prefixes rotate per iteration; the check assumes each one matches at least kMaxRows
    // patients.
    const QStringList prefixes{"김", "이민", "박서", "최", "정지"};
    int round = 0;
    for (auto _ : state) {
        QList<PersonRow> rows;
        DbError error;
        if (!search.byName(prefixes[round++ % prefixes.size()], true, rows, error) ||
            rows.size() != PersonSearch::kMaxRows)
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_PatientSearch_ExactName(benchmark::State& state, const char* table)
{
    DbEngine engine;
    PersonSearch search(engine, bench::cachedLocation(QString::fromLatin1(table)));
    for (auto _ : state) {
        QList<PersonRow> rows;
        DbError error;
        // patientName(1234) is a name that exists in the table, since the same generator filled
        // it.
        if (!search.byName(patientName(1234), false, rows, error) || rows.isEmpty())
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(rows);
    }
}

// Seven repetitions per benchmark, with only mean, median and deviation reported.
constexpr int kRepetitions = 7;

BENCHMARK(BM_VisitPicker_DateList)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitPicker_PictureList)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitPicker_PictureListAllDates)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
// The same search runs against the unindexed and the indexed file; the captured name picks the
// cached file.
BENCHMARK_CAPTURE(BM_PatientSearch_NamePrefix, table_as_created, "pickers-person")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PatientSearch_NamePrefix, name_indexed, "pickers-person-indexed")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PatientSearch_ExactName, table_as_created, "pickers-person")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PatientSearch_ExactName, name_indexed, "pickers-person-indexed")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // The builders are chained with &&, so the indexed copy is tried only after the plain patient
    // file exists to be copied.
    return bench::runBenchmarks<QCoreApplication>(
        argc, argv, [] { return ensureRegister() && ensurePatients() && ensureIndexedPatients(); });
}
