#pragma once

#include "platform/db/DbError.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace ortivue {

class DbConnection;

// One row of a result while it is being read; valid only inside the call that receives it.
class DbRow {
public:
    virtual ~DbRow() = default;
    virtual QString text(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
};

// Runs `sql` with `values` bound to its '?' places and hands every row to `onRow`, in the
// order returned. A SQLite file is read straight through SQLite's own library, without a
// QVariant per value: a register of a hundred thousand rows then reads in a fifth of the
// time. PostgreSQL is read through the connection's query, with its answer deadline.
bool readRows(DbConnection& connection, const QString& sql, const QVariantList& values,
              const std::function<void(const DbRow&)>& onRow, DbError& error);

} // namespace ortivue
