#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "support/BenchMain.h"
#include "support/SqliteBulkLoad.h"
#include "viewer/TitleLibrary.h"

#include <QCoreApplication>

using namespace ortivue;

namespace {

constexpr int kPictureRows = 1'000'000;
constexpr int kLargeTitles = 400;
constexpr int kSmallTitles = 1'600;
constexpr int kPicturesOfBusyTitle = 500;
const QByteArray kBusyTitle = QByteArrayLiteral("소분류0001");

QString registerLocation()
{
    return bench::cachedLocation(QStringLiteral("titles-register"));
}

bool insertTitle(sqlite3* db, sqlite3_stmt* insert, const QByteArray& key, const QByteArray& code, int kind)
{
    sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, kind);
    const bool ok = bench::sqliteOk(sqlite3_step(insert), db, "insert title");
    sqlite3_reset(insert);
    return ok;
}

// A million picture rows of patients, 500 of them filed under one small title, and
// 2,000 titles: 400 large, 1,600 small attached to them in turn.
bool ensureRegister()
{
    static const QByteArray insertSql = bench::pictureInsertSql();
    return bench::ensureSqliteDatabase(
        {registerLocation(), DbTables::Register, insertSql.constData(), [](sqlite3* db, sqlite3_stmt* insert) {
             for (int row = 0; row < kPictureRows; ++row) {
                 const QByteArray code =
                     row < kPicturesOfBusyTitle ? kBusyTitle : QByteArray::number(100'000 + row / 40);
                 const QByteArray ymd = QByteArray::number(20200101 + row % 28);
                 if (!bench::insertPictureRow(db, insert, code, ymd,
                                              row < kPicturesOfBusyTitle ? row + 1 : row % 40 + 1))
                     return false;
             }
             sqlite3_stmt* title = nullptr;
             if (!bench::sqliteOk(sqlite3_prepare_v2(db,
                                                     "insert into capture (\"key\", code, ymd, picno, picnm, picmm, "
                                                     "tn1, tn2, tn3, tt1, tt2, tt3) values (?, ?, '20200101', 0, ' ', "
                                                     "' ', ?, 0, 0, ' ', ' ', ' ')",
                                                     -1, &title, nullptr),
                                  db, "prepare title"))
                 return false;
             bool ok = true;
             for (int i = 0; ok && i < kLargeTitles; ++i)
                 ok = insertTitle(db, title, "+대분류" + QByteArray::number(i), " ", 1);
             for (int i = 0; ok && i < kSmallTitles; ++i)
                 ok = insertTitle(db, title, "-소분류" + QByteArray::number(i).rightJustified(4, '0'),
                                  "대분류" + QByteArray::number(i % kLargeTitles), 2);
             sqlite3_finalize(title);
             return ok;
         }});
}

// From the user's click to the filled node list: open, read the title rows, build the tree.
void BM_FillTitleTree(benchmark::State& state)
{
    DbEngine engine;
    ScriptedAsker asker;
    TitleLibrary library(engine, asker, registerLocation());
    QList<TitleNode> nodes;
    DbError error;
    for (auto _ : state) {
        if (!library.readTree(nodes, error))
            state.SkipWithError(qPrintable(error.text));
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = double(nodes.size());
}
BENCHMARK(BM_FillTitleTree)->Unit(benchmark::kMillisecond);

void BM_ListSmallTitlePictures(benchmark::State& state)
{
    DbEngine engine;
    ScriptedAsker asker;
    TitleLibrary library(engine, asker, registerLocation());
    QStringList entries;
    DbError error;
    for (auto _ : state) {
        if (!library.listPictures(QString::fromUtf8(kBusyTitle), entries, error))
            state.SkipWithError(qPrintable(error.text));
        benchmark::DoNotOptimize(entries);
    }
    state.counters["pictures"] = double(entries.size());
}
BENCHMARK(BM_ListSmallTitlePictures)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv, ensureRegister);
}
