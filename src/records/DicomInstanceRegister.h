#pragma once

#include "platform/db/DbError.h"

#include <QList>
#include <QString>

namespace ortivue {

class DbEngine;

// A picture about to be exported: its register key and a fingerprint of its file.
struct DicomInstanceRequest {
    QString key;
    QString fingerprint;
};

struct DicomInstanceUids {
    QString study;
    QString series;
    QString sop;
};

// The DICOM identity of exported pictures, kept in the register: a picture exported again
// with the same content keeps its UIDs, so the archive never holds it twice; a picture filed
// anew under the same key gets new instance UIDs. All pictures of a visit share one study.
class DicomInstanceRegister {
public:
    DicomInstanceRegister(DbEngine& engine, QString registerLocation);

    // The UIDs of each request, in order; new UIDs are made under `uidRoot` and stored before
    // this returns, in one transaction.
    bool assign(const QString& chartNo, const QString& ymd, const QList<DicomInstanceRequest>& requests,
                const QString& uidRoot, QList<DicomInstanceUids>& uids, DbError& error);

private:
    DbEngine& engine_;
    QString location_;
};

} // namespace ortivue
