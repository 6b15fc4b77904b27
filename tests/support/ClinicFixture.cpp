/*
 * Builds a test clinic: a database of the chosen backend, a temporary data folder and a
 * Workstation. It then writes setup.mdb pointing at a freshly created register, patient table and
 * waiting-list stem, and starts the workstation up. On any failure the constructor stops and keeps
 * the reason in error_ for ok() and error(). The destructor tears down the views and the
 * workstation before dropping the PostgreSQL databases it created.
 */
#include "support/ClinicFixture.h"

#include "platform/db/DbEngine.h"
#include "platform/db/DbLocation.h"
#include "support/SetupFixture.h"

#include <QDir>

namespace ortivue::test {

ClinicFixture::ClinicFixture(Backend backend, const QList<QPair<int, QString>>& extraSetup)
    : database_(backend)
{
    if (!database_.ok()) {
        error_ = database_.error();
        return;
    }
    register_ = database_.location();
    person_ = database_.siblingLocation(QStringLiteral("person"));
    listStem_ = backend == Backend::Sqlite ? data_.file(QStringLiteral("list")) : database_.siblingLocation(QStringLiteral("list"));
    // siblingLocation can fail too, so the backend state is checked again before anything is
    // created.
    if (!database_.ok()) {
        error_ = database_.error();
        return;
    }
    QDir().mkpath(pictureFolder());

    workstation_ = std::make_unique<Workstation>(data_.path(), asker_);
    DbEngine& engine = workstation_->db();
    DbError error;
    if (!engine.create(register_, DbTables::Register, error) || !engine.create(person_, DbTables::Patients, error)) {
        error_ = error.text;
        return;
    }
    QList<QPair<int, QString>> rows{{26, person_}, {28, listStem_}, {32, register_}, {40, pictureFolder()},
                                    {497, QStringLiteral("2")}};
    // An extra row replaces the default with the same code and is appended at the end. For a code
    // given twice in extraSetup, only the last one stays.
    for (const auto& extra : extraSetup) {
        rows.removeIf([&](const QPair<int, QString>& row) { return row.first == extra.first; });
        rows << extra;
    }
    writeSetupDatabase(engine, data_.file(QStringLiteral("setup.mdb")), rows);
    // startUp runs only after setup.mdb is written, so the workstation reads the rows above.
    workstation_->startUp();
}

ClinicFixture::~ClinicFixture()
{
    // The views and the workstation close their connections before the drops, which use "with
    // (force)" to end any connection still open.
    registerView_.reset();
    personView_.reset();
    workstation_.reset();
    if (createdPostgres_.isEmpty())
        return;
    OtherProgram admin(qEnvironmentVariable("ORTIVUE_TEST_PG"));
    for (const QString& name : std::as_const(createdPostgres_))
        admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

QString ClinicFixture::createWaitingList(const QString& stem, int year)
{
    // For stem "list" and year 2024 this gives "list2024.mdb".
    const QString location = stem + QString::number(year) + QStringLiteral(".mdb");
    DbError error;
    const DbLocation parsed = DbLocation::parse(location, error);
    // A PostgreSQL database must exist before its tables can be created. Its name is recorded so
    // the destructor drops it. An empty return means failure.
    if (parsed.isPostgres()) {
        OtherProgram admin(qEnvironmentVariable("ORTIVUE_TEST_PG"));
        if (!admin.exec(QStringLiteral("create database %1").arg(parsed.databaseName)))
            return {};
        createdPostgres_ << parsed.databaseName;
    }
    if (!workstation_->db().create(location, DbTables::WaitingList, error))
        return {};
    return location;
}

OtherProgram& ClinicFixture::registerTable()
{
    // Opened on first use and kept until the fixture goes.
    if (!registerView_)
        registerView_ = std::make_unique<OtherProgram>(register_);
    return *registerView_;
}

OtherProgram& ClinicFixture::personTable()
{
    if (!personView_)
        personView_ = std::make_unique<OtherProgram>(person_);
    return *personView_;
}

} // namespace ortivue::test
