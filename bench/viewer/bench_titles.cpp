// The title library over a register of a million picture rows and 2,000 titles: the tree
// and a small title's 500 entries read from the register, and the title window itself
// listing that small title, from the click until the list and the icons in view are painted.
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PicturePreview.h"
#include "support/BenchMain.h"
#include "support/ExposedWindow.h"
#include "support/PaintWatch.h"
#include "support/PhotoLikeFiles.h"
#include "support/SqliteBulkLoad.h"
#include "support/StallProbe.h"
#include "viewer/TitleLibrary.h"
#include "viewer/TitleListIcons.h"
#include "viewer/frmDentalTitle.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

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

// The busy small title's 500 pictures as photo-like camera files (4000 x 3000, about 3 MB),
// in a title folder of their own: twenty pictures, each copied to 25 of the names.
struct TitleFiles {
    QTemporaryDir originals;
    QTemporaryDir folder;
    QStringList paths; // in list order
    bool written = false;

    TitleFiles()
    {
        DbEngine engine;
        ScriptedAsker asker;
        QStringList entries;
        DbError error;
        if (!TitleLibrary(engine, asker, registerLocation()).listPictures(QString::fromUtf8(kBusyTitle), entries, error))
            return;
        QStringList made;
        for (int k = 0; k < 20; ++k)
            made << QDir(originals.path()).filePath(QString::number(k));
        if (!bench::writePhotoLikeFiles(made))
            return;
        written = entries.size() == kPicturesOfBusyTitle;
        for (int k = 0; k < entries.size(); ++k) {
            paths << QDir(folder.path()).filePath(entries[k]);
            written = QFile::copy(made[k % made.size()], paths.last()) && written;
        }
    }
};

TitleFiles& titleFiles()
{
    static TitleFiles files;
    return files;
}

// A workstation whose register and title folder are the generated ones, with its title
// window open and painted: a window that has shown no picture yet.
struct TitleStation {
    QTemporaryDir data;
    ScriptedAsker asker;
    Workstation workstation{data.path(), asker};
    std::unique_ptr<frmDentalTitle> window;
    QTreeWidgetItem* busy = nullptr;

    TitleStation()
    {
        workstation.currentSetup().setSetup(32, registerLocation());
        workstation.globals.Title_Path = titleFiles().folder.path();
        window = std::make_unique<frmDentalTitle>(workstation, frmDentalTitle::Links{});
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        bench::showExposed(*window);
        const auto found = window->SelectTree()->findItems(QStringLiteral("^") + QString::fromUtf8(kBusyTitle),
                                                           Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) {
            busy = found.first();
            window->SelectTree()->scrollToItem(busy);
        }
        QCoreApplication::processEvents();
    }
    // The user's click on the busy small title.
    void click()
    {
        QTreeWidget* tree = window->SelectTree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(busy).center());
    }
    // The list's rows in view, from the top.
    int rowsInView() const
    {
        QListWidget* list = window->List1();
        int rows = 0;
        while (rows < list->count() && list->visualItemRect(list->item(rows)).intersects(list->viewport()->rect()))
            ++rows;
        return rows;
    }
};

// How many rows the title window shows at once: the icons a click waits for.
int rowsInViewOfTitleWindow()
{
    static const int rows = [] {
        TitleStation station;
        if (!station.busy)
            return 0;
        station.click();
        QCoreApplication::processEvents();
        return station.rowsInView();
    }();
    return rows;
}

enum PreviewCache { ColdPreviews, WarmPreviews };

// From the click on a small title of 500 pictures until the list has painted with the icons
// of every row in view, wall clock, in a newly opened title window; the files stay in the page
// cache (warm disk cache). Warm previews: every picture has its stored preview; cold: none
// yet, so the icons in view decode their files by DCT scaling and store their previews.
// Before each click, untimed, the yardsticks run on the same files and cores: the in-view
// rows' previews read and decoded (warm) or their files decoded by DCT scaling (cold), and,
// for scale, all 500 previews read and decoded.
void BM_TitleWindowListsFiveHundred(benchmark::State& state)
{
    const bool warm = state.range(0) == WarmPreviews;
    const QStringList& paths = titleFiles().paths;
    const int inView = rowsInViewOfTitleWindow();
    if (inView <= 0) {
        state.SkipWithError("the title window shows no row of the busy title");
        return;
    }
    const QStringList shown = paths.mid(0, inView);
    if (warm)
        bench::makePreviews(paths);
    double windowMs = 0, listedMs = 0, yardstickMs = 0, allPreviewsMs = 0;
    qint64 longestStallMs = 0;
    double longestStallCpuMs = 0;
    bool allPainted = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm)
            bench::removePreviews(paths);
        auto station = std::make_unique<TitleStation>();
        if (warm) {
            yardstickMs += bench::wallMs([&] { bench::decodePreviews(shown); });
            allPreviewsMs += bench::wallMs([&] { bench::decodePreviews(paths); });
        } else {
            yardstickMs += bench::wallMs([&] { bench::decodeScaledTo(shown, TitleListIcons::iconSize()); });
        }
        QListWidget* list = station->window->List1();
        state.ResumeTiming();

        const double ms = bench::wallMs([&] {
            bench::StallProbe stalls;
            bench::PaintWatch watch({list->viewport()}, [&](int) {
                return list->count() == kPicturesOfBusyTitle && station->window->listIcons().iconsInViewShown();
            });
            QElapsedTimer clicked;
            clicked.start();
            station->click();
            listedMs += double(clicked.nsecsElapsed()) / 1e6;
            allPainted = watch.waitForAll() && allPainted;
            longestStallMs = std::max(longestStallMs, stalls.longestMs());
            longestStallCpuMs = std::max(longestStallCpuMs, stalls.longestCpuMs());
        });
        windowMs += ms;

        state.PauseTiming();
        allPainted = allPainted && station->rowsInView() == inView;
        station.reset(); // waits for the previews still being stored
        state.ResumeTiming();
    }
    if (!allPainted)
        state.SkipWithError("the list or an icon in view was not painted");
    const double runs = double(state.iterations());
    state.counters["rows in view"] = inView;
    state.counters["window ms"] = windowMs / runs;
    state.counters["listed ms"] = listedMs / runs;
    // The window thread's longest hold while the list filled: passed, and its own processor
    // time (the part that is not other programs of a loaded machine).
    state.counters["longest stall ms"] = double(longestStallMs);
    state.counters["longest stall cpu ms"] = longestStallCpuMs;
    if (warm) {
        state.counters["in-view preview decodes ms"] = yardstickMs / runs;
        state.counters["x preview decodes"] = windowMs / yardstickMs;
        state.counters["all 500 preview decodes ms"] = allPreviewsMs / runs;
    } else {
        state.counters["in-view scaled decodes ms"] = yardstickMs / runs;
        state.counters["x scaled decodes"] = windowMs / yardstickMs;
    }
}
BENCHMARK(BM_TitleWindowListsFiveHundred)
    ->ArgName("warm_previews")
    ->Arg(ColdPreviews)
    ->Arg(WarmPreviews)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv, [] { return ensureRegister() && titleFiles().written; });
}
