/*
 * Creates a setup database at a location and fills it with (code, value) rows. The engine's error
 * text is thrown as std::runtime_error at the first step that fails.
 */
#include "support/SetupFixture.h"

#include "platform/db/DbEngine.h"

#include <stdexcept>

namespace ortivue::test {

void writeSetupDatabase(DbEngine& engine, const QString& location, const QList<QPair<int, QString>>& rows)
{
    DbError error;
    if (!engine.create(location, DbTables::Setup, error))
        throw std::runtime_error(error.text.toStdString());
    auto connection = engine.open(location, DbAccess::ReadWrite, DbTables::Setup, error);
    if (!connection)
        throw std::runtime_error(error.text.toStdString());
    // Each pair becomes one row bound to code and nm. An empty list leaves the database as it was
    // created.
    for (const auto& [code, value] : rows)
        if (!connection->exec(QStringLiteral("insert into setup (code, nm) values (?, ?)"), {code, value}, error))
            throw std::runtime_error(error.text.toStdString());
}

} // namespace ortivue::test
