#include "workstation/OwnDatabaseOffer.h"

#include "platform/db/DbErrorMessage.h"
#include "platform/ask/Asker.h"

namespace ortivue {

bool offerOwnDatabase(DbEngine& engine, Asker& asker, const QString& location, DbTables tables,
                      const QString& missingText)
{
    const QString title = QStringLiteral("사용자 기본 설정");
    DbError error;
    if (engine.open(location, DbAccess::ReadOnly, tables, error))
        return true;
    // Only a database that is not there at all is made; an existing one without our tables may
    // belong to another program and is never written into.
    if (error.number != DbErrorNumber::NotFound) {
        asker.tell(dbErrorMessage(error), title, AskIcon::Critical);
        return false;
    }
    if (!asker.askYesNo(missingText + QStringLiteral("\n새로 만들까요?"), title, AskIcon::Question))
        return false;
    if (!engine.create(location, tables, error)) {
        asker.tell(dbErrorMessage(error), title, AskIcon::Critical);
        return false;
    }
    return true;
}

} // namespace ortivue
