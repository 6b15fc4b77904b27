#pragma once

#include "platform/db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ortivue {

class DbEngine;

// A visit of a patient: its date and the titles of its lowest-numbered picture, as stored.
struct VisitDate {
    QString ymd;
    QString largeTitle; // tt1
    QString smallTitle; // tt2
};

// One picture of a visit as the edit load needs it.
struct VisitPicture {
    QString memo;       // picmm
    QString name;       // picnm
    QString largeTitle; // tt1
    QString smallTitle; // tt2
    QString ymd;
    qint16 number = 0;  // picno
    QString fileName;   // relative to the picture folder
};

// The marker of the first date row: every date of the patient.
inline const QString kAllDates = QStringLiteral("[전체]");

// A date row of the visit list: "YYYY-MM-DD : tt1,tt2".
QString visitDateRowText(const VisitDate& visit);
// The date of a date row as YYYYMMDD; kAllDates for the all-dates row; empty when the row is
// too short to hold a date.
QString ymdOfDateRow(const QString& rowText);

// The register as the visit picker reads and prunes it: a patient's visit dates, the files of
// one visit or of all, and deletes of a visit or one picture. Values are bound, never joined
// into the statements.
class VisitRegister {
public:
    VisitRegister(DbEngine& engine, QString registerLocation);

    // Visit dates, newest first. On failure `visits` holds what was read before it.
    bool listDates(const QString& chartNo, QList<VisitDate>& visits, DbError& error);
    // File names of the pictures of `ymd`, or of every date for kAllDates or an empty date;
    // with `keys`, each row's register key beside its name.
    bool listPictures(const QString& chartNo, const QString& ymd, QStringList& fileNames, DbError& error,
                      QStringList* keys = nullptr);
    // The files of a patient's named pictures for the bookmark window: newest date first, by
    // picture name within a date; `ymd` narrows them only when it is a whole YYYYMMDD date.
    bool bookmarkFileNames(const QString& chartNo, const QString& ymd, QStringList& fileNames, DbError& error);
    // The pictures of one visit by picture number, at most `limit`.
    bool visitPictures(const QString& chartNo, const QString& ymd, int limit, QList<VisitPicture>& pictures,
                       DbError& error);

    bool deleteVisit(const QString& chartNo, const QString& ymd, DbError& error);
    // Deletes the one row of the patient's visit with that register key: a row is known by its
    // key whatever its file is named. `deleted` tells how many rows went (0 or 1).
    bool deletePicture(const QString& chartNo, const QString& ymd, const QString& key, int& deleted, DbError& error);

private:
    bool execDelete(const QString& sql, const QVariantList& values, DbError& error, int* deleted = nullptr);

    DbEngine& engine_;
    QString location_;
};

} // namespace ortivue
