// "치아별 검색" in a register of 1,000,000 picture rows, each tagged with one or two teeth:
// the pictures of two chosen teeth of a patient with 1,000 pictures over 200 visits, through
// the record layer with the register opened and closed as the window does. Beside it, as a
// yardstick on the same file in the same run, the visit picker's list of all the patient's
// pictures, which reads the register by its own index.

#include "platform/db/DbEngine.h"
#include "records/VisitRegister.h"
#include "support/BenchMain.h"
#include "support/SqliteBulkLoad.h"
#include "teeth/ToothNumber.h"
#include "teeth/ToothSearch.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace ortivue;

namespace {

// Total picture rows, the busy patient's 1,000 included; the other 999,000 go to 9,990 patients of
// 100 pictures each, codes 100000 to 109989, none equal to the busy code.
constexpr int kRegisterRows = 1'000'000;
constexpr int kBusyVisits = 200;
constexpr int kBusyPicturesPerVisit = 5;
constexpr int kOtherVisits = 10;
constexpr int kOtherPicturesPerVisit = 10;
const QByteArray kBusyPatient = "900001";
const QList<int> kChosen{16, 46};
const QString kRegister = QStringLiteral("tooth-search-register");

QByteArray visitDate(int visit)
{
    // Two visits a month, 24 a year, so visits 0 to 199 get distinct dates: visit 0 is 19900105,
    // visit 25 is 19910120 (month 25 % 24 / 2 + 1 = 1, odd so day 20).
    return QStringLiteral("%1%2%3")
        .arg(1990 + visit / 24)
        .arg(visit % 24 / 2 + 1, 2, 10, QLatin1Char('0'))
        .arg(visit % 2 ? 20 : 5, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

// Picture `row` of the register shows one tooth, every third picture a second one.
QList<int> teethOf(int row)
{
    // Static, so the chart order is fetched once for the million calls; indexes wrap modulo its
    // size.
    static const QList<int> chart = ToothNumber::chartOrder(false);
    QList<int> teeth{chart.at(row * 7 % chart.size())};
    // Rows 0, 3, 6 and so on get a second tag five chart places further on.
    if (row % 3 == 0)
        teeth << chart.at((row * 7 + 5) % chart.size());
    return teeth;
}

int expectedBusyHits()
{
    // Counts pictures, not tags, so a picture tagged with both chosen teeth counts once; rows 0 to
    // 999 are the busy patient's only because ensureRegister adds that patient first.
    int hits = 0;
    for (int row = 0; row < kBusyVisits * kBusyPicturesPerVisit; ++row) {
        bool chosen = false;
        for (int tooth : teethOf(row))
            chosen = chosen || kChosen.contains(tooth);
        hits += chosen ? 1 : 0;
    }
    return hits;
}

bool ensureRegister()
{
    static const QByteArray insertSql = bench::pictureInsertSql();
    return bench::ensureSqliteDatabase(
        {bench::cachedLocation(kRegister), DbTables::Register, insertSql.constData(),
         [](sqlite3* db, sqlite3_stmt* insert) {
             sqlite3_stmt* tag = nullptr;
             if (!bench::sqliteOk(sqlite3_prepare_v2(db,
                                                     "insert into picture_tooth (picture_key, code, ymd, tooth) "
                                                     "values (?, ?, ?, ?)",
                                                     -1, &tag, nullptr),
                                  db, "prepare"))
                 return false;
             // Running picture index across both patients' loops: teethOf reads it, and the fill
             // stops when it reaches kRegisterRows.
             int rows = 0;
             const auto add = [&](const QByteArray& code, const QByteArray& ymd, int number) {
                 if (!bench::insertPictureRow(db, insert, code, ymd, number))
                     return false;
                 // For the busy patient's first picture this is 19900105^900001^1.
                 const QByteArray key = ymd + '^' + code + '^' + QByteArray::number(number);
                 for (int tooth : teethOf(rows)) {
                     // SQLITE_TRANSIENT has SQLite copy the bytes before the bind returns, as key
                     // and the arguments change with every call.
                     sqlite3_bind_text(tag, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
                     sqlite3_bind_text(tag, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                     sqlite3_bind_text(tag, 3, ymd.constData(), int(ymd.size()), SQLITE_TRANSIENT);
                     sqlite3_bind_int(tag, 4, tooth);
                     if (!bench::sqliteOk(sqlite3_step(tag), db, "tag"))
                         return false;
                     sqlite3_reset(tag);
                 }
                 // Counted after tagging, so picture k took the teeth of teethOf(k).
                 ++rows;
                 return true;
             };
             bool ok = true;
             // The busy patient must come first so its pictures are the rows expectedBusyHits
             // walks; each loop stops at the first failed insert.
             for (int visit = 0; ok && visit < kBusyVisits; ++visit)
                 for (int number = 1; ok && number <= kBusyPicturesPerVisit; ++number)
                     ok = add(kBusyPatient, visitDate(visit), number);
             // The rows test in every loop cuts the last patient short should the total fall
             // mid-patient.
             for (int patient = 0; ok && rows < kRegisterRows; ++patient) {
                 const QByteArray code = QByteArray::number(100'000 + patient);
                 // Other patients reuse the dates of busy visits 0, 7, ..., 63, so dates overlap
                 // but codes never do.
                 for (int visit = 0; ok && visit < kOtherVisits && rows < kRegisterRows; ++visit)
                     for (int number = 1; ok && number <= kOtherPicturesPerVisit && rows < kRegisterRows; ++number)
                         ok = add(code, visitDate(visit * 7 % kBusyVisits), number);
             }
             sqlite3_finalize(tag);
             return ok;
         }});
}

void BM_ToothSearch_TwoTeethOfOnePatient(benchmark::State& state)
{
    DbEngine engine;
    const QString location = bench::cachedLocation(kRegister);
    // Worked out before the timed loop, so only the search is measured.
    const int expected = expectedBusyHits();
    for (auto _ : state) {
        QList<ToothSearchHit> hits;
        DbError error;
        // A failed search or any hit count other than expected marks the run as an error.
        if (!picturesOfTeeth(engine, location, QString::fromLatin1(kBusyPatient), kChosen, hits, error) ||
            hits.size() != expected)
            state.SkipWithError("wrong search result");
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = expected;
}

// Yardstick: the same patient's whole picture list by the register's visit index.
void BM_VisitPicker_AllPicturesOfPatient(benchmark::State& state)
{
    DbEngine engine;
    // Opened once over the same file; with kAllDates each listing must return all 1,000 of the
    // busy patient's pictures.
    VisitRegister visits(engine, bench::cachedLocation(kRegister));
    for (auto _ : state) {
        QStringList files;
        DbError error;
        if (!visits.listPictures(QString::fromLatin1(kBusyPatient), kAllDates, files, error) ||
            files.size() != kBusyVisits * kBusyPicturesPerVisit)
            state.SkipWithError("wrong picture list");
        benchmark::DoNotOptimize(files);
    }
}

constexpr int kRepetitions = 7;

BENCHMARK(BM_ToothSearch_TwoTeethOfOnePatient)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitPicker_AllPicturesOfPatient)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Both benchmarks only read the register at cachedLocation(kRegister); ensureRegister, handed
    // in here, is what fills it.
    return bench::runBenchmarks<QCoreApplication>(argc, argv, [] { return ensureRegister(); });
}
