#pragma once

#include "history/FileContent.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace ortivue {

class DbConnection;
struct DbError;

// Who acts: the workstation's host name and the operating-system user.
struct HistoryIdentity {
    QString host;
    QString osUser;

    static HistoryIdentity ofThisProcess();
};

// One line of the audit trail. `action` is one of the words below.
struct AuditEntry {
    QString action;
    QString chartNo;
    QString pictureKey;
    QString hashBefore;
    QString hashAfter;
    QString detail;
};

namespace AuditAction {
inline const QString File = QStringLiteral("file");
inline const QString Refile = QStringLiteral("re-file");
inline const QString Overwrite = QStringLiteral("overwrite");
inline const QString Delete = QStringLiteral("delete");
inline const QString Restore = QStringLiteral("restore");
inline const QString Print = QStringLiteral("print");
inline const QString Export = QStringLiteral("export");
inline const QString DicomSend = QStringLiteral("dicom-send");
inline const QString MemoChange = QStringLiteral("memo");
inline const QString EmptyRecycle = QStringLiteral("empty-recycle");
inline const QString TitleChange = QStringLiteral("title");
// A file found changed since it was filed, when it was opened.
inline const QString Mismatch = QStringLiteral("mismatch");
// A new version of a picture's view recipe; the file is not touched.
inline const QString Adjust = QStringLiteral("adjust");
} // namespace AuditAction

// The history rows of the register, written on a connection whose transaction also carries
// the change they record.
namespace HistoryRecords {

// The content identity of a file of the picture folder, by its name in that folder.
bool recordContent(DbConnection& connection, const QString& file, const FileContent& content, DbError& error);
bool forgetContent(DbConnection& connection, const QString& file, DbError& error);
// The recorded content identities of the files named (names in the picture folder), by name.
QHash<QString, FileContent> recordedContents(DbConnection& connection, const QStringList& files, DbError& error);
// A version kept in the versions folder of `folder` (an absolute folder).
bool recordVersion(DbConnection& connection, const QString& folder, const FileContent& content, const QString& file,
                   DbError& error);
// The audit trail only grows: there is no call that changes or removes a line.
bool recordAudit(DbConnection& connection, const HistoryIdentity& who, const AuditEntry& entry, DbError& error);

} // namespace HistoryRecords

} // namespace ortivue
