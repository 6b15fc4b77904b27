/*
 * Hands out DICOM study, series and SOP UIDs for exported pictures within one register
 * transaction. Stored UIDs are reused when a picture's fingerprint matches; otherwise the
 * picture's row is replaced. A visit's study UID comes from an existing row of that chart number
 * and date, or is made new once and shared by all requests of the call.
 */
#include "records/DicomInstanceRegister.h"

#include "platform/db/DbEngine.h"
#include "platform/dicom/DicomUid.h"

#include <QSqlQuery>

namespace ortivue {

DicomInstanceRegister::DicomInstanceRegister(DbEngine& engine, QString registerLocation)
    : engine_(engine)
    , location_(std::move(registerLocation))
{
}

bool DicomInstanceRegister::assign(const QString& chartNo, const QString& ymd,
                                   const QList<DicomInstanceRequest>& requests, const QString& uidRoot,
                                   QList<DicomInstanceUids>& uids, DbError& error)
{
    // Emptied first, so uids never carries values from an earlier call.
    uids.clear();
    auto connection = engine_.open(location_, DbAccess::ReadWrite, DbTables::Register, error);
    if (!connection || !connection->begin(error))
        return false;
    // Every failure after begin rolls back and empties uids, so the caller never holds UIDs that
    // were not stored.
    auto failed = [&connection, &uids] {
        connection->rollback();
        uids.clear();
        return false;
    };

    QSqlQuery query;
    const QString code = chartNo.trimmed();
    if (!connection->exec(query, QStringLiteral("select study_uid from dicom_instance where code = ? and ymd = ?"),
                          {code, ymd}, error))
        return failed();
    // Only the first returned row's study UID is used; if that value is empty, a new study UID is
    // made.
    QString study = query.next() ? query.value(0).toString() : QString();
    if (study.isEmpty())
        study = newDicomUid(uidRoot);

    for (const DicomInstanceRequest& request : requests) {
        if (!connection->exec(query,
                              QStringLiteral("select fingerprint, series_uid, sop_uid from dicom_instance "
                                             "where \"key\" = ?"),
                              {request.key}, error))
            return failed();
        // A missing row or a changed fingerprint both lead to new series and SOP UIDs; a picture
        // re-filed under the same key thus gets new instance UIDs but keeps the visit's study.
        if (query.next() && query.value(0).toString() == request.fingerprint) {
            uids.append({study, query.value(1).toString(), query.value(2).toString()});
            continue;
        }
        const DicomInstanceUids fresh{study, newDicomUid(uidRoot), newDicomUid(uidRoot)};
        // Deleting before inserting removes any old rows of the key, leaving one row holding the
        // new UIDs.
        if (!connection->exec(QStringLiteral("delete from dicom_instance where \"key\" = ?"), {request.key}, error) ||
            !connection->exec(QStringLiteral("insert into dicom_instance (\"key\", code, ymd, fingerprint, "
                                             "study_uid, series_uid, sop_uid) values (?, ?, ?, ?, ?, ?, ?)"),
                              {request.key, code, ymd, request.fingerprint, fresh.study, fresh.series, fresh.sop},
                              error))
            return failed();
        uids.append(fresh);
    }
    // If the commit fails nothing is kept, so uids is emptied as well.
    if (!connection->commit(error)) {
        uids.clear();
        return false;
    }
    return true;
}

} // namespace ortivue
