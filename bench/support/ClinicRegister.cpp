#include "support/ClinicRegister.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"

#include <QDir>
#include <QList>
#include <QPair>

namespace ortivue::bench {

bool makeClinicRegister(DbEngine& engine, const QString& dataFolder, const QString& registerLocation,
                        const QString& pictureFolder)
{
    QDir().mkpath(pictureFolder);
    DbError error;
    const QString setup = QDir(dataFolder).filePath(QStringLiteral("setup.mdb"));
    if (!engine.create(registerLocation, DbTables::Register, error) || !engine.create(setup, DbTables::Setup, error))
        return false;
    auto connection = engine.open(setup, DbAccess::ReadWrite, DbTables::Setup, error);
    if (!connection)
        return false;
    for (const auto& [code, value] : QList<QPair<int, QString>>{{32, registerLocation}, {40, pictureFolder}})
        if (!connection->exec(QStringLiteral("insert into setup (code, nm) values (?, ?)"), {code, value}, error))
            return false;
    return true;
}

} // namespace ortivue::bench
