/*
 * Carries out single-row reads, writes and deletes on a named table keyed by one index column,
 * opening a new connection for each operation. Every table, index and column name passes through
 * sqlIdentifier first, and a rejected name ends the operation before any connection is opened.
 * Each call leaves its outcome in the shared members errCode_, errText_, finded_ and rollBackDb_;
 * callers read these back, and retryUntilDone uses them to word its question. Writes run in a
 * transaction. When a commit fails after its statements succeeded, the row is checked on a fresh
 * connection before the failure is reported.
 */
#include "workstation/RecordStore.h"

#include "platform/db/DbErrorMessage.h"
#include "platform/ask/Asker.h"
#include "platform/db/DbIdentifier.h"
#include "platform/db/DbSchema.h"

#include <QSqlQuery>

namespace ortivue {

namespace {

// The record objects seek an index by its name; each index the stores use covers the one
// column of the same name ("key", "code").
QString indexColumn(const QString& indexName, DbError& error)
{
    return sqlIdentifier(indexName, error);
}

// Stops at the first name sqlIdentifier rejects and answers an empty string, leaving that failure
// in `error`.
QString columnList(const QStringList& columns, DbError& error)
{
    QStringList quoted;
    for (const QString& column : columns) {
        quoted << sqlIdentifier(column, error);
        if (error.failed())
            return {};
    }
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QString storedText(const QVariant& value)
{
    // Both a null value and "   " give " ", while " A12 " gives "A12".
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

RecordStore::RecordStore(DbEngine& engine, Asker& asker, QString tableName, QString indexName)
    : engine_(engine)
    , asker_(asker)
    , tableName_(std::move(tableName))
    , indexName_(std::move(indexName))
{
}

void RecordStore::clearControl()
{
    errCode_ = 0;
    errText_.clear();
    finded_ = false;
}

void RecordStore::setError(const DbError& error)
{
    errCode_ = error.number;
    errText_ = dbErrorMessage(error);
}

RecordStore::Seek RecordStore::seekRow(const QStringList& columns, QVariantList& row)
{
    // Only the error members are reset here, so finded_ keeps its earlier value when the seek
    // fails.
    errCode_ = 0;
    errText_.clear();
    DbError error;
    const QString table = sqlIdentifier(tableName_, error);
    // Each step runs only if no earlier step failed, so the error reported is the first one.
    const QString key = error.failed() ? QString() : indexColumn(indexName_, error);
    const QString selected = error.failed() ? QString() : columnList(columns, error);
    std::unique_ptr<DbConnection> connection;
    if (!error.failed())
        connection = engine_.open(dbPath_, DbAccess::ReadOnly, DbSchema::tablesHolding(tableName_), error);
    QSqlQuery query;
    if (connection) {
        connection->exec(query, QStringLiteral("select %1 from %2 where %3 = ?").arg(selected, table, key),
                         {findItem_}, error);
    }
    if (error.failed()) {
        setError(error);
        // Of these operations, only seekRow tells the user about a failure itself; the others only
        // store the error.
        asker_.tell(errText_);
        return Seek::Failed;
    }
    if (!query.next()) {
        finded_ = false;
        return Seek::Missing;
    }
    // The caller's row is cleared only on Found, so on Missing or Failed it keeps its earlier
    // contents.
    row.clear();
    for (qsizetype i = 0; i < columns.size(); ++i)
        row << query.value(int(i));
    finded_ = true;
    return Seek::Found;
}

bool RecordStore::saveRow(const QStringList& columns, const QVariantList& values)
{
    errCode_ = 0;
    errText_.clear();
    rollBackDb_ = false;
    DbError error;
    const QString table = sqlIdentifier(tableName_, error);
    const QString key = error.failed() ? QString() : indexColumn(indexName_, error);
    QStringList assignments;
    QStringList quoted;
    for (const QString& column : columns) {
        // Once a name is rejected, the loop stops on its next pass, and the error is reported
        // before any connection is opened.
        if (error.failed())
            break;
        quoted << sqlIdentifier(column, error);
        assignments << quoted.last() + QStringLiteral(" = ?");
    }
    if (error.failed()) {
        setError(error);
        return false;
    }
    auto connection = engine_.open(dbPath_, DbAccess::ReadWrite, DbSchema::tablesHolding(tableName_), error);
    if (!connection) {
        setError(error);
        return false;
    }
    // RollBack_Db is set for a failed begin as well as for a write that was rolled back.
    if (!connection->begin(error)) {
        rollBackDb_ = true;
        setError(error);
        return false;
    }
    QSqlQuery query;
    // The parameters are the values for the set placeholders followed by FindItem for the where
    // placeholder. The copy leaves the caller's const list untouched.
    bool ok = connection->exec(query,
                               QStringLiteral("update %1 set %2 where %3 = ?")
                                   .arg(table, assignments.join(QStringLiteral(", ")), key),
                               QVariantList(values) << findItem_, error);
    // No updated row means no row has that key, so the same columns and values are inserted
    // instead. FindItem is not added to the insert.
    if (ok && query.numRowsAffected() == 0) {
        QStringList places;
        places.fill(QStringLiteral("?"), columns.size());
        ok = connection->exec(query,
                              QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(table, quoted.join(QStringLiteral(", ")), places.join(QStringLiteral(", "))),
                              values, error);
    }
    // Dropping the query first means no active statement is left on the connection when it
    // commits.
    query = QSqlQuery();
    // committing records that the statements succeeded, so a false `ok` after this point can only
    // come from the commit. That is the one case in which the row is checked.
    const bool committing = ok;
    if (ok)
        ok = connection->commit(error);
    // A COMMIT whose answer was lost may have been carried out; the row then holds what was
    // written, and saying it was not saved would be wrong.
    if (!ok && committing && rowHolds(table, key, quoted, values))
        return true;
    // The rollback's own result is not checked; the error reported is the one that stopped the
    // save.
    if (!ok) {
        connection->rollback();
        rollBackDb_ = true;
        setError(error);
    }
    return ok;
}

bool RecordStore::addRowWhenMissing(const QStringList& columns, const QVariantList& values, qint32 lockSpace)
{
    clearControl();
    rollBackDb_ = false;
    DbError error;
    const QString table = sqlIdentifier(tableName_, error);
    const QString key = error.failed() ? QString() : indexColumn(indexName_, error);
    QStringList quoted;
    for (const QString& column : columns) {
        if (!error.failed())
            quoted << sqlIdentifier(column, error);
    }
    std::unique_ptr<DbConnection> connection;
    if (!error.failed())
        connection = engine_.open(dbPath_, DbAccess::ReadWrite, DbSchema::tablesHolding(tableName_), error);
    // begin, the key lock and the count are chained with &&, so a failure at any step skips to the
    // rollback below with that step's error.
    if (connection && connection->begin(error) && connection->lockKey(lockSpace, findItem_, error)) {
        QSqlQuery query;
        bool ok = connection->exec(query, QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, key),
                                   {findItem_}, error)
                  && query.next();
        // A failed count leaves both `ok` and finded_ false, so nothing is inserted.
        finded_ = ok && query.value(0).toLongLong() > 0;
        query = QSqlQuery();
        if (ok && !finded_) {
            QStringList places;
            places.fill(QStringLiteral("?"), columns.size());
            ok = connection->exec(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table, quoted.join(QStringLiteral(", ")),
                                           places.join(QStringLiteral(", "))),
                                  values, error);
        }
        const bool committing = ok;
        ok = ok && connection->commit(error);
        // A COMMIT whose answer was lost may have been carried out: then the row is there.
        if (ok || (committing && !finded_ && rowHolds(table, key, quoted, values)))
            return true;
    }
    // Unlike saveRow, RollBack_Db is set here whenever a connection was opened, even if no
    // transaction had begun. finded_ is reset, so a failed call never reports the row as found.
    if (connection && connection->inTransaction())
        connection->rollback();
    rollBackDb_ = connection != nullptr;
    finded_ = false;
    setError(error);
    return false;
}

bool RecordStore::rowHolds(const QString& table, const QString& key, const QStringList& quotedColumns,
                           const QVariantList& values)
{
    DbError error;
    auto fresh = engine_.open(dbPath_, DbAccess::ReadOnly, DbSchema::tablesHolding(tableName_), error);
    if (!fresh)
        return false;
    // The column tests must match a stored null against a null value. Postgres spells this "is not
    // distinct from", and the other form uses "is".
    const QString same = fresh->isPostgres() ? QStringLiteral(" is not distinct from ?") : QStringLiteral(" is ?");
    QStringList conditions{key + QStringLiteral(" = ?")};
    for (const QString& column : quotedColumns)
        conditions << column + same;
    QSqlQuery query;
    // The parameters are FindItem for the key followed by the values in column order, the same
    // order in which the conditions were built. Any failure to open the connection or run the
    // query answers false, so a commit whose outcome is uncertain is reported as failed.
    return fresh->exec(
               query,
               QStringLiteral("select count(*) from %1 where %2").arg(table, conditions.join(QStringLiteral(" and "))),
               QVariantList{findItem_} + values, error) &&
           query.next() && query.value(0).toInt() > 0;
}

bool RecordStore::retryUntilDone(const std::function<bool()>& attempt, const QString& title,
                                 const QString& failureText)
{
    // Loops with no limit for as long as the user answers yes. Each attempt must refresh errCode_
    // and errText_ so that the question shows the latest failure; deleteWithRetry passes those
    // members into Db_Delete, which resets and fills them.
    while (!attempt()) {
        const QString question = QStringLiteral("에러번호: ") + QString::number(errCode_) + QStringLiteral(" 내용: ")
                                 + errText_ + u'\n' + failureText;
        if (!asker_.askYesNo(question, title, AskIcon::Warning))
            return false;
    }
    return true;
}

bool RecordStore::deleteWithRetry(const QString& failureText)
{
    return retryUntilDone(
        [this] { return Db_Delete(engine_, dbPath_, tableName_, indexName_, findItem_, errCode_, errText_); },
        QStringLiteral("삭제에러"), failureText);
}

// Stand-alone, so it works without a store object. The delete is one statement in its own
// transaction.
bool Db_Delete(DbEngine& engine, const QString& path, const QString& table, const QString& index, const QString& key,
               qint32& errorNumber, QString& errorText)
{
    errorNumber = 0;
    errorText.clear();
    DbError error;
    const QString quotedTable = sqlIdentifier(table, error);
    const QString column = error.failed() ? QString() : sqlIdentifier(index, error);
    std::unique_ptr<DbConnection> connection;
    if (!error.failed())
        connection = engine.open(path, DbAccess::ReadWrite, DbSchema::tablesHolding(table), error);
    if (connection && connection->begin(error)) {
        // A failed delete is rolled back without checking the rollback's result. A failed commit
        // leaves its error in `error`, so both cases answer false below.
        if (connection->exec(QStringLiteral("delete from %1 where %2 = ?").arg(quotedTable, column), {key}, error))
            connection->commit(error);
        else
            connection->rollback();
    }
    // Every failing step writes into `error`, so this one check covers name, open, begin, delete
    // and commit failures.
    if (error.failed()) {
        errorNumber = error.number;
        errorText = dbErrorMessage(error);
        return false;
    }
    return true;
}

} // namespace ortivue
