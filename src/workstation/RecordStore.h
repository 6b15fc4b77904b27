#pragma once

#include "platform/db/DbEngine.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace ortivue {

class Asker;

// What the record objects of the register and the patient table share: the members that
// say which row to reach, the outcome of the last operation, and the single-row work
// (seek by key, add or replace in a transaction, delete) with the user's retry question.
class RecordStore {
public:
    QString DbPath() const { return dbPath_; }
    void setDbPath(const QString& location) { dbPath_ = location; }
    QString TableName() const { return tableName_; }
    void setTableName(const QString& table) { tableName_ = table; }
    QString IndexName() const { return indexName_; }
    void setIndexName(const QString& index) { indexName_ = index; }
    QString FindItem() const { return findItem_; }
    void setFindItem(const QString& key) { findItem_ = key; }

    bool Finded() const { return finded_; }
    qint32 ErrCode() const { return errCode_; }
    QString ErrText() const { return errText_; }
    bool RollBack_Db() const { return rollBackDb_; }

protected:
    RecordStore(DbEngine& engine, Asker& asker, QString tableName, QString indexName);
    ~RecordStore() = default;

    enum class Seek { Found, Missing, Failed };
    // Reads `columns` of the row whose index value is FindItem. A failure is kept in
    // ErrCode/ErrText and shown to the user with the bare error text.
    Seek seekRow(const QStringList& columns, QVariantList& row);
    // Writes `values` into `columns` of the row whose index value is FindItem, adding the row
    // when there is none, in one transaction that is rolled back on failure.
    bool saveRow(const QStringList& columns, const QVariantList& values);
    // Adds the row of FindItem with `values` unless one is there by then. The look-up and the
    // insert run in one transaction that holds a lock on FindItem within `lockSpace`, so two
    // workstations adding the same key at once make one row. Finded tells whether it was there.
    bool addRowWhenMissing(const QStringList& columns, const QVariantList& values, qint32 lockSpace);
    // Whether the row of FindItem holds `values`, asked on a fresh connection.
    bool rowHolds(const QString& table, const QString& key, const QStringList& quotedColumns,
                  const QVariantList& values);
    // Repeats `attempt` until it succeeds or the user declines; the question shows the error
    // number and text and then `failureText` on a new line.
    bool retryUntilDone(const std::function<bool()>& attempt, const QString& title, const QString& failureText);
    // Deletes the row of FindItem through Db_Delete, asking "삭제에러" after each failure.
    bool deleteWithRetry(const QString& failureText);
    void clearControl();
    void setError(const DbError& error);

    DbEngine& engine_;
    Asker& asker_;

private:
    QString dbPath_;
    QString tableName_;
    QString indexName_;
    QString findItem_;
    bool finded_ = false;
    qint32 errCode_ = 0;
    QString errText_;
    bool rollBackDb_ = false;
};

// Deletes the row of `table` whose `index` column holds `key`; true also when no row has that
// key. On failure the error number and text are given back.
bool Db_Delete(DbEngine& engine, const QString& path, const QString& table, const QString& index, const QString& key,
               qint32& errorNumber, QString& errorText);

// The text a text column of the record objects holds for `value`: trimmed, or one blank
// when that is empty. A null column reads as one blank too.
QString storedText(const QVariant& value);

} // namespace ortivue
