#include "platform/db/DbSchema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ortivue::DbSchema {

namespace {

// Tables that exist already (made by the clinic's other programs) are adopted as they are:
// every statement only creates what is missing.
const QStringList setupV1 = {
    QStringLiteral("create table if not exists setup (code smallint, nm varchar(50))"),
    QStringLiteral("create unique index if not exists \"Code\" on setup (code)"),
};

const QStringList registerV1 = {
    QStringLiteral("create table if not exists capture ("
                   "\"key\" varchar(35), code varchar(15), ymd varchar(8), picno smallint, "
                   "picnm varchar(10), picmm text, tn1 smallint, tn2 smallint, tn3 smallint, "
                   "tt1 varchar(10), tt2 varchar(10), tt3 varchar(10))"),
    QStringLiteral("create unique index if not exists \"key\" on capture (\"key\")"),
};

// The highest picture number of a visit and a patient's visit list read by chart number and
// date; the title lists read by kind of row.
const QStringList registerV2 = {
    QStringLiteral("create index if not exists capture_code_ymd_picno on capture (code, ymd, picno)"),
    QStringLiteral("create index if not exists capture_tn1 on capture (tn1)"),
};

// The DICOM identity of each exported picture, so a picture sent again keeps its instance
// UID and the archive never holds two copies. The fingerprint tells a re-filed picture from
// the one that was exported.
const QStringList registerV3 = {
    QStringLiteral("create table if not exists dicom_instance (\"key\" varchar(35) not null primary key, "
                   "code varchar(15), ymd varchar(8), fingerprint varchar(64), study_uid varchar(64), "
                   "series_uid varchar(64), sop_uid varchar(64))"),
    QStringLiteral("create index if not exists dicom_instance_visit on dicom_instance (code, ymd)"),
};

// Picture history: each filed file's content identity, the kept earlier versions (stored
// by hash beside the pictures), the rows of deleted pictures, and an audit trail that the
// workstation only ever adds to.
const QStringList registerV4 = {
    QStringLiteral("create table if not exists picture_content (file varchar(120) not null primary key, "
                   "sha256 varchar(64) not null, size bigint not null, written_utc varchar(24) not null)"),
    QStringLiteral("create table if not exists picture_version (folder varchar(250) not null, "
                   "sha256 varchar(64) not null, size bigint not null, kept_utc varchar(24) not null, "
                   "file varchar(120), primary key (folder, sha256))"),
    QStringLiteral("create table if not exists picture_recycled (recycled_file varchar(250) not null, "
                   "file varchar(120), \"key\" varchar(35), code varchar(15), ymd varchar(8), picno smallint, "
                   "picnm varchar(10), picmm text, tn1 smallint, tn2 smallint, tn3 smallint, tt1 varchar(10), "
                   "tt2 varchar(10), tt3 varchar(10), sha256 varchar(64), deleted_utc varchar(24) not null)"),
    QStringLiteral("create table if not exists picture_audit (at_utc varchar(24) not null, host varchar(64), "
                   "os_user varchar(64), action varchar(16) not null, code varchar(15), picture_key varchar(250), "
                   "hash_before varchar(64), hash_after varchar(64), detail varchar(250))"),
    QStringLiteral("create index if not exists picture_audit_code on picture_audit (code, at_utc)"),
};

// The teeth each filed picture shows, by FDI number. A search by tooth reads one patient's
// rows of the chosen teeth straight from the index, newest visit first.
const QStringList registerV5 = {
    QStringLiteral("create table if not exists picture_tooth (picture_key varchar(35) not null, "
                   "code varchar(15) not null, ymd varchar(8) not null, tooth smallint not null, "
                   "primary key (picture_key, tooth))"),
    QStringLiteral("create index if not exists picture_tooth_search on picture_tooth (code, tooth, ymd)"),
};

// Measurements drawn over filed pictures, as vector data beside them, and the pixel size each
// picture is measured with.
const QStringList registerV6 = {
    QStringLiteral("create table if not exists picture_measure (picture_key varchar(35) not null, "
                   "seq smallint not null, kind varchar(10) not null, points varchar(2000) not null, "
                   "primary key (picture_key, seq))"),
    QStringLiteral("create table if not exists picture_calibration (picture_key varchar(35) not null primary key, "
                   "row_mm double precision not null, column_mm double precision not null, "
                   "source varchar(16) not null)"),
};

// How each filed picture is shown (its adjustment recipe, one row per version, the newest
// in force), the clinic's named adjustments, and the originals kept beside filed pictures
// that came with more depth than a JPEG holds (a DICOM X-ray's own file, stored by hash in
// the originals folder).
const QStringList registerV7 = {
    QStringLiteral("create table if not exists picture_recipe (file varchar(250) not null, version integer not null, "
                   "recipe varchar(400) not null, saved_utc varchar(24) not null, host varchar(64), "
                   "os_user varchar(64), primary key (file, version))"),
    QStringLiteral("create table if not exists picture_original (file varchar(250) not null primary key, "
                   "sha256 varchar(64) not null, kind varchar(16) not null, kept_utc varchar(24) not null)"),
    QStringLiteral("create table if not exists recipe_preset (name varchar(40) not null primary key, "
                   "recipe varchar(400) not null)"),
};

QString personTable()
{
    QString columns = QStringLiteral(
        "code varchar(15), ymd varchar(8), nm varchar(12), id varchar(15), tel varchar(20), "
        "post varchar(6), addr1 varchar(50), addr2 varchar(50), mv varchar(60), mm varchar(60), "
        "pid varchar(15)");
    for (int n = 1; n <= 5; ++n) {
        columns += QStringLiteral(", gb%1 smallint, jk%1 varchar(8), jh%1 varchar(15), jhnm%1 varchar(20), "
                                  "jhid%1 varchar(15), pnm%1 varchar(12), fm%1 smallint, jhbr%1 smallint, "
                                  "tn%1 smallint, tt%1 varchar(10)")
                       .arg(n);
    }
    return QStringLiteral("create table if not exists person (%1)").arg(columns);
}

const QStringList waitingListV1 = {
    QStringLiteral("create table if not exists list (ymd varchar(8), sw1 smallint, gb5 smallint, "
                   "gb2 smallint, gb4 smallint, Tme varchar(10), nw smallint, Nm varchar(12), "
                   "Id varchar(13), Code varchar(15))"),
    QStringLiteral("create index if not exists list_ymd on list (ymd)"),
};

QList<QStringList> history(DbTables tables)
{
    switch (tables) {
    case DbTables::None:
        return {};
    case DbTables::Setup:
        return {setupV1};
    case DbTables::Register:
        return {registerV1, registerV2, registerV3, registerV4, registerV5, registerV6, registerV7};
    case DbTables::Patients:
        // Version 2: the patient search looks names up by equality and by prefix.
        return {{personTable(), QStringLiteral("create index if not exists \"code\" on person (code)")},
                {QStringLiteral("create index if not exists person_nm on person (nm)")}};
    case DbTables::WaitingList:
        return {waitingListV1};
    }
    return {};
}

const QString versionTable = QStringLiteral(
    "create table if not exists ortivue_schema (tableset varchar(20) not null primary key, version integer not null)");

bool tableMissing(DbConnection& connection, const QString& table)
{
    QSqlQuery query;
    DbError error;
    const QString sql = connection.isPostgres()
        ? QStringLiteral("select 1 from information_schema.tables where table_schema = current_schema() and table_name = ?")
        : QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ?");
    return connection.exec(query, sql, {table}, error) && !query.next();
}

} // namespace

QString tableSetName(DbTables tables)
{
    switch (tables) {
    case DbTables::None: return {};
    case DbTables::Setup: return QStringLiteral("setup");
    case DbTables::Register: return QStringLiteral("register");
    case DbTables::Patients: return QStringLiteral("patients");
    case DbTables::WaitingList: return QStringLiteral("waitinglist");
    }
    return {};
}

int latestVersion(DbTables tables)
{
    return int(history(tables).size());
}

QStringList upgradeScript(DbTables tables, int version)
{
    const auto steps = history(tables);
    if (version < 1 || version > steps.size())
        return {};
    return steps.at(version - 1);
}

DbTables tablesHolding(const QString& tableName)
{
    const QString table = tableName.trimmed().toLower();
    if (table == QLatin1String("capture"))
        return DbTables::Register;
    if (table == QLatin1String("person"))
        return DbTables::Patients;
    if (table == QLatin1String("setup"))
        return DbTables::Setup;
    if (table == QLatin1String("list"))
        return DbTables::WaitingList;
    return DbTables::None;
}

QString mainTable(DbTables tables)
{
    switch (tables) {
    case DbTables::None: return {};
    case DbTables::Setup: return QStringLiteral("setup");
    case DbTables::Register: return QStringLiteral("capture");
    case DbTables::Patients: return QStringLiteral("person");
    case DbTables::WaitingList: return QStringLiteral("list");
    }
    return {};
}

QStringList mainColumns(DbTables tables)
{
    // The first step's first statement makes the table: its column list is the one expected.
    const QStringList first = upgradeScript(tables, 1);
    if (first.isEmpty())
        return {};
    const QString& create = first.first();
    const qsizetype open = create.indexOf(u'(');
    const qsizetype close = create.lastIndexOf(u')');
    QStringList columns;
    const QStringList parts = create.mid(open + 1, close - open - 1).split(u',');
    for (const QString& part : parts) {
        const QString name = part.trimmed().section(u' ', 0, 0).remove(u'"');
        if (!name.isEmpty() && name.front().isLetter())
            columns << name;
    }
    return columns;
}

bool isOwnTableSet(DbTables tables)
{
    return tables == DbTables::Setup || tables == DbTables::Register;
}

bool tablesPresent(DbConnection& connection, DbTables tables, const QString& databaseName, DbError& error)
{
    error.clear();
    const QString table = mainTable(tables);
    if (table.isEmpty())
        return true;
    if (tableMissing(connection, table)) {
        error = DbError{DbErrorNumber::SchemaMissing,
                        QStringLiteral("The database '%1' has no table '%2'.").arg(databaseName, table)};
        return false;
    }
    QSqlQuery query;
    if (!connection.exec(query, QStringLiteral("select * from %1 where 1 = 0").arg(table), {}, error))
        return false;
    const QSqlRecord record = query.record();
    QStringList present;
    for (int i = 0; i < record.count(); ++i)
        present << record.fieldName(i).toLower();
    for (const QString& column : mainColumns(tables)) {
        if (!present.contains(column.toLower())) {
            error = DbError{DbErrorNumber::SchemaMissing,
                            QStringLiteral("The table '%1' of the database '%2' has no column '%3'.")
                                .arg(table, databaseName, column)};
            return false;
        }
    }
    return true;
}

int installedVersion(DbConnection& connection, DbTables tables, DbError& error)
{
    error.clear();
    // Asking the catalogue first keeps a failed statement out of a PostgreSQL transaction.
    if (tableMissing(connection, QStringLiteral("ortivue_schema")))
        return 0;
    QSqlQuery query;
    if (!connection.exec(query, QStringLiteral("select version from ortivue_schema where tableset = ?"),
                         {tableSetName(tables)}, error))
        return -1;
    return query.next() ? query.value(0).toInt() : 0;
}

bool upgrade(DbConnection& connection, DbTables tables, DbError& error)
{
    const int latest = latestVersion(tables);
    for (;;) {
        if (!connection.begin(error))
            return false;
        // Read again inside the transaction: another workstation may have upgraded meanwhile.
        const int installed = installedVersion(connection, tables, error);
        if (installed < 0) {
            connection.rollback();
            return false;
        }
        if (installed >= latest) {
            connection.rollback();
            if (installed > latest) {
                error = DbError{DbErrorNumber::SchemaTooNew,
                                QStringLiteral("The %1 tables have schema version %2; this program knows up to %3.")
                                    .arg(tableSetName(tables))
                                    .arg(installed)
                                    .arg(latest)};
                return false;
            }
            return true;
        }
        const int next = installed + 1;
        QStringList statements{versionTable};
        statements += upgradeScript(tables, next);
        for (const QString& statement : std::as_const(statements)) {
            if (!connection.exec(statement, {}, error)) {
                connection.rollback();
                return false;
            }
        }
        const QString record = installed == 0
            ? QStringLiteral("insert into ortivue_schema (version, tableset) values (?, ?)")
            : QStringLiteral("update ortivue_schema set version = ? where tableset = ?");
        if (!connection.exec(record, {next, tableSetName(tables)}, error)) {
            connection.rollback();
            return false;
        }
        if (!connection.commit(error))
            return false;
    }
}

} // namespace ortivue::DbSchema
