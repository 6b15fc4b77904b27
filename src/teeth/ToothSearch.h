#pragma once

#include <QList>
#include <QString>

namespace ortivue {

class DbConnection;
class DbEngine;
struct DbError;

// One filed picture found by its teeth.
struct ToothSearchHit {
    QString key;
    QString ymd;
    int number = 0;
    QString name;
    QString fileName; // relative to the picture folder
    QList<int> teeth; // every tag of the picture, not only the ones searched for
};

// "치아별 검색": a patient's filed pictures tagged with any of the chosen teeth, across all
// visits, newest visit first and the last-taken picture of a visit first. No tooth chosen
// finds nothing; a tag whose picture row is gone (deleted) is not followed.
bool picturesOfTeeth(DbConnection& connection, const QString& chartNo, const QList<int>& teeth,
                     QList<ToothSearchHit>& hits, DbError& error);
bool picturesOfTeeth(DbEngine& engine, const QString& registerLocation, const QString& chartNo, const QList<int>& teeth,
                     QList<ToothSearchHit>& hits, DbError& error);

} // namespace ortivue
