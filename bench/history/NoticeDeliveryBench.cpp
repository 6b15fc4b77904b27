// How long a change of a picture takes to reach the windows of another workstation: from the
// change (an action that writes its audit line, committed on the register) to the signal of
// RegisterChanges that the windows reload on. Through PostgreSQL's notices when
// ORTIVUE_TEST_PG names a server (scripts/with-postgres), and through the SQLite register
// file's change notice. The short gathering of notices is part of what the user waits for;
// the goal is well under a second.

#include "history/PictureHistory.h"
#include "platform/db/DbEngine.h"
#include "support/BenchMain.h"
#include "workstation/RegisterChanges.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

using namespace ortivue;

namespace {

// A fresh PostgreSQL database beside the test server's, or empty when there is no server.
QString freshPostgresRegister()
{
    const QString server = qEnvironmentVariable("ORTIVUE_TEST_PG");
    if (server.isEmpty())
        return {};
    const QString name = QStringLiteral("bench_notice_%1").arg(QCoreApplication::applicationPid());
    {
        const QUrl url(server);
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
        admin.setHostName(url.host());
        admin.setPort(url.port(5432));
        admin.setUserName(url.userName());
        admin.setDatabaseName(url.path().mid(1));
        if (!admin.open())
            return {};
        QSqlQuery(admin).exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
        const bool made = QSqlQuery(admin).exec(QStringLiteral("create database %1").arg(name));
        admin.close();
        if (!made)
            return {};
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    QString location = server;
    location.truncate(location.lastIndexOf(u'/') + 1);
    return location + name;
}

void deliver(benchmark::State& state, const QString& registerLocation, const QString& pictures)
{
    DbEngine engine;
    DbError error;
    if (registerLocation.isEmpty() || !engine.create(registerLocation, DbTables::Register, error)) {
        state.SkipWithError(registerLocation.isEmpty() ? "no PostgreSQL server (ORTIVUE_TEST_PG)"
                                                       : qPrintable(error.text));
        return;
    }
    RegisterChanges changes;
    changes.watch(registerLocation, pictures);
    if (DbEngine::resolvedLocation(registerLocation).startsWith(QLatin1String("postgresql:"))) {
        QSignalSpy started(&changes, &RegisterChanges::listeningStarted);
        if (!changes.listening() && !started.wait(10000)) {
            state.SkipWithError("not listening");
            return;
        }
    }
    PictureHistory history(engine, registerLocation, pictures,
                           HistoryIdentity{QStringLiteral("bench"), QStringLiteral("bench")});
    QSignalSpy delivered(&changes, &RegisterChanges::picturesChanged);
    for (auto _ : state) {
        delivered.clear();
        QElapsedTimer clock;
        clock.start();
        QString problem;
        history.recordAction({AuditAction::MemoChange, QStringLiteral("C1"), {}, {}, {}, {}}, problem);
        if (!delivered.wait(5000)) {
            state.SkipWithError("no notice within 5 s");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_NoticeThroughPostgres(benchmark::State& state)
{
    QTemporaryDir folder;
    deliver(state, freshPostgresRegister(), folder.filePath(QStringLiteral("pictures")));
}

void BM_NoticeThroughSqliteFile(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("pictures")));
    deliver(state, folder.filePath(QStringLiteral("register")), folder.filePath(QStringLiteral("pictures")));
}

} // namespace

BENCHMARK(BM_NoticeThroughPostgres)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_NoticeThroughSqliteFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
