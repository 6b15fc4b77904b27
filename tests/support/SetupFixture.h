#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace ortivue {
class DbEngine;
}

namespace ortivue::test {

// Writes a setup database with the given (code, value) rows at `location`.
void writeSetupDatabase(DbEngine& engine, const QString& location, const QList<QPair<int, QString>>& rows);

} // namespace ortivue::test
