#pragma once

#include "history/FileContent.h"
#include "history/HistoryRecords.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace ortivue {

class DbConnection;
class DbEngine;
class Workstation;
struct DbError;

// The one place that changes or removes a picture file once it is written. Before a file is
// replaced or deleted its bytes are kept as a version beside it; a deleted file goes to the
// recycle area and its register rows are kept as recycled rows; every change writes its audit
// line in the same transaction as the rows it changes. When the version cannot be kept, the
// change is refused and the file stays as it was.
class PictureHistory {
public:
    PictureHistory(DbEngine& engine, QString registerLocation, QString pictureFolder, HistoryIdentity who);
    static PictureHistory of(Workstation& workstation);

    const HistoryIdentity& identity() const { return who_; }
    DbEngine& engine() const { return engine_; }
    const QString& registerLocation() const { return registerLocation_; }
    const QString& pictureFolder() const { return pictureFolder_; }
    // The name a file is known by in the register: its name when it lies in the picture
    // folder, else its whole path.
    QString registerName(const QString& path) const;

    // Writes `path` through `write` (which returns 0 or an error number of DecodeError) after
    // keeping the present bytes as a version, and records the new content and the audit line.
    // `problem` holds a Korean message when nothing was written because of the history;
    // `writeError` the error of `write` itself.
    bool replaceFile(const QString& path, const std::function<int(const QString&)>& write, AuditEntry entry,
                     QString& problem, int& writeError);

    // Deletes the register's picture rows matching a condition (one of the three below) and
    // moves their files into the recycle area. Returns the number of rows deleted, or -1 and a
    // Korean `problem`; then no row and no file has changed.
    int deletePicture(const QString& key, QString& problem);
    int deleteVisitPicture(const QString& chartNo, const QString& ymd, const QString& pictureName, QString& problem);
    int deleteVisit(const QString& chartNo, const QString& ymd, QString& problem);

    // Deletes a picture file that no register row names (the board's file list). False with
    // an empty `problem` when there is no such file.
    bool recycleFile(const QString& path, QString& problem);

    // An action that changes no picture (print, export, sending), in a transaction of its own.
    bool recordAction(const AuditEntry& entry, QString& problem);
    // Several such lines at once (one per picture of a sending), all or none.
    bool recordActions(const QList<AuditEntry>& entries, QString& problem);

    // Keeping a picture's version inside a transaction that someone else runs (filing).
    bool keepVersion(const QString& path, FileContent& kept, QString& problem) const;
    bool recordChange(DbConnection& connection, const QString& path, const FileContent& before,
                      const FileContent& after, const AuditEntry& entry, DbError& error) const;

private:
    bool recordUnrecordedChange(DbConnection& connection, const QString& path, const FileContent& found,
                                const QString& chartNo, DbError& error) const;
    int deleteRows(const QString& condition, const QVariantList& values, const QString& chartNo, QString& problem);

    DbEngine& engine_;
    QString registerLocation_;
    QString pictureFolder_;
    HistoryIdentity who_;
};

} // namespace ortivue
