/*
 * Writes the settings form's values into the current setup database, one row per code, and then
 * reloads the setup stores through Workstation::Setup_Init(). Each value is first shaped by
 * storedSetupValue(): clamped, switched or cut to the column's byte width.
 */
#include "workstation/SetupSaver.h"

#include "platform/ask/Asker.h"
#include "platform/db/DbEngine.h"
#include "workstation/OwnDatabaseOffer.h"
#include "workstation/TextWidth.h"
#include "workstation/Workstation.h"

#include <QSqlQuery>

namespace ortivue {

namespace {
// Byte width of the setup value column, counted in CP949 bytes by Str_Cut.
constexpr int kValueWidth = 50;
}

QString storedSetupValue(int code, const QString& text)
{
    // Code 498 keeps "YES" only when the trimmed text is exactly that; anything else is stored as
    // one blank.
    if (code == 498)
        return text.trimmed() == QLatin1String("YES") ? QStringLiteral("YES") : QStringLiteral(" ");
    if (code == 497) {
        bool ok = false;
        const double factor = text.trimmed().toDouble(&ok);
        // Code 497 maps text that is not a number, or is below 2, to "2", and anything above 255
        // to "255". "1.5" gives "2" and "300" gives "255", while " 85 " falls through to Str_Cut
        // and is stored as "85".
        if (!ok || factor < 2)
            return QStringLiteral("2");
        if (factor > 255)
            return QStringLiteral("255");
    }
    return Str_Cut(text, kValueWidth);
}

bool saveSetupFields(Workstation& workstation, const QList<SetupField>& fields)
{
    const int store = workstation.program.Cur_SetupNo;
    // Store 1 is setup.mdb and store 3 is setup3.mdb.
    const QString path = workstation.dataFile(store == 1 ? QStringLiteral("setup.mdb")
                                                         : QStringLiteral("setup%1.mdb").arg(store));
    if (!offerOwnDatabase(workstation.db(), workstation.asker(), path, DbTables::Setup,
                          QStringLiteral("Setup.mdb가 없습니다.")))
        return false;

    DbError error;
    if (auto connection = workstation.db().open(path, DbAccess::ReadWrite, DbTables::Setup, error)) {
        for (const SetupField& field : fields) {
            const QString value = storedSetupValue(field.code, field.value);
            QSqlQuery query(connection->database());
            // Each field is looked up by code and then updated or inserted. A failed query or a
            // missing count row ends the loop, and rows written before it stay.
            if (!connection->exec(query, QStringLiteral("select count(*) from setup where code = ?"), {field.code},
                                  error) ||
                !query.next())
                break;
            const bool exists = query.value(0).toInt() > 0;
            // finish() releases the select's result before the same query object runs the write.
            query.finish();
            const bool written =
                exists ? connection->exec(query, QStringLiteral("update setup set nm = ? where code = ?"),
                                          {value, field.code}, error)
                       : connection->exec(query, QStringLiteral("insert into setup (code, nm) values (?, ?)"),
                                          {field.code, value}, error);
            if (!written)
                break;
        }
    }
    // The stores are reloaded even after a break, and this also sets the current store back to 1.
    workstation.Setup_Init();
    return true;
}

} // namespace ortivue
