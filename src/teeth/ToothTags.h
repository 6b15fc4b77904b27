#pragma once

#include "history/HistoryRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace ortivue {

class DbConnection;
class DbEngine;
struct DbError;

namespace AuditAction {
// A picture's teeth were tagged or untagged.
inline const QString TeethChange = QStringLiteral("teeth");
} // namespace AuditAction

// Which filed picture the tags belong to: its register key and the patient and visit, so a
// search by tooth needs no join to find the patient's rows.
struct TaggedPicture {
    QString key;
    QString chartNo;
    QString ymd;
};

// The tooth tags of filed pictures in the register, as FDI numbers. Tags are data beside the
// picture: they never touch its file. Each call works on the caller's connection and inside
// its transaction, so a change of tags and its audit line are committed together.
namespace ToothTags {

// The tags of one picture, sorted.
bool tagsOf(DbConnection& connection, const QString& key, QList<int>& teeth, DbError& error);
// The tags of several pictures by key; pictures without tags are absent.
bool tagsOfMany(DbConnection& connection, const QStringList& keys, QHash<QString, QList<int>>& teeth, DbError& error);
// Makes `teeth` the picture's tags. When they differ from the stored ones an audit line
// records the change; equal tags write nothing. Invalid numbers are refused (false, with
// `error.text` in Korean) before anything is written.
bool replace(DbConnection& connection, const HistoryIdentity& who, const TaggedPicture& picture, QList<int> teeth,
             DbError& error);

// Opens the register, replaces the tags in a transaction of its own and commits.
bool replaceNow(DbEngine& engine, const QString& registerLocation, const HistoryIdentity& who,
                const TaggedPicture& picture, const QList<int>& teeth, DbError& error);

} // namespace ToothTags

} // namespace ortivue
