/*
 * Reads a query's rows one at a time and hands each to a callback as a DbRow. For a SQLite
 * connection whose driver exposes a sqlite3* handle, readRows prepares, binds and steps the
 * statement through the sqlite3 library itself. Otherwise, and for PostgreSQL, it runs the query
 * through the connection and wraps the QSqlQuery. Each row object is built once and read again at
 * every step, so its values follow the cursor.
 */
#include "platform/db/DbRowReader.h"

#include "platform/db/DbConnection.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace ortivue {

namespace {

class SqliteRow final : public DbRow {
public:
    explicit SqliteRow(sqlite3_stmt* statement)
        : statement_(statement)
    {
    }
    QString text(int column) const override
    {
        // The pointer is fetched before sqlite3_column_bytes, the order SQLite needs for the byte
        // count to match the UTF-8 text; a NULL column gives a null QString.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column)) : QString();
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3_stmt* statement_;
};

class QueryRow final : public DbRow {
public:
    explicit QueryRow(const QSqlQuery& query)
        : query_(query)
    {
    }
    QString text(int column) const override { return query_.value(column).toString(); }
    qint64 integer(int column) const override { return query_.value(column).toLongLong(); }

private:
    const QSqlQuery& query_;
};

sqlite3* sqliteHandle(DbConnection& connection)
{
    const QVariant handle = connection.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

DbError sqliteError(sqlite3* database)
{
    return DbError{sqlite3_extended_errcode(database), QString::fromUtf8(sqlite3_errmsg(database))};
}

bool bindValue(sqlite3_stmt* statement, int place, const QVariant& value)
{
    // A null QVariant binds SQL NULL whatever its type. Bool and integer types bind as 64-bit
    // integers and doubles as doubles. Anything else binds as UTF-8 text, which SQLite copies
    // (SQLITE_TRANSIENT) because the byte array dies on return.
    if (value.isNull())
        return sqlite3_bind_null(statement, place) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, place, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, place, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, place, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

bool readSqliteRows(sqlite3* database, const QString& sql, const QVariantList& values,
                    const std::function<void(const DbRow&)>& onRow, DbError& error)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(database, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        error = sqliteError(database);
        sqlite3_finalize(statement);
        return false;
    }
    bool ok = true;
    for (qsizetype i = 0; ok && i < values.size(); ++i)
        ok = bindValue(statement, int(i + 1), values.at(i));
    const SqliteRow row(statement);
    int step = SQLITE_ROW;
    while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW)
        onRow(row);
    // A bind failure, or a step ending with anything but SQLITE_DONE, fails the whole call even
    // after some rows were handed on.
    ok = ok && step == SQLITE_DONE;
    if (!ok)
        error = sqliteError(database);
    sqlite3_finalize(statement);
    return ok;
}

} // namespace

bool readRows(DbConnection& connection, const QString& sql, const QVariantList& values,
              const std::function<void(const DbRow&)>& onRow, DbError& error)
{
    error.clear();
    if (!connection.isPostgres()) {
        if (sqlite3* database = sqliteHandle(connection))
            return readSqliteRows(database, sql, values, onRow, error);
    }
    QSqlQuery query;
    if (!connection.exec(query, sql, values, error))
        return false;
    const QueryRow row(query);
    while (query.next())
        onRow(row);
    return true;
}

} // namespace ortivue
