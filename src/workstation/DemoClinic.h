#pragma once

#include <QDate>
#include <QString>

namespace ortivue {

class DbEngine;

// A small clinic to start from: its setup, an empty picture register, a dozen
// patients, this year's waiting list with today's patients, a few titles and the
// panel pictures. Made only in a data folder that is missing or empty, so a
// clinic's own folder is never overwritten.
class DemoClinic {
public:
    static bool isEmptyFolder(const QString& dataDir);
    // Answers false with `error` filled when a file could not be made.
    static bool create(DbEngine& engine, const QString& dataDir, const QDate& today, QString& error);
    // The first start's way: the clinic is made in a temporary folder beside `dataDir` (missing
    // or empty) and renamed into place, so a start cut off half-way leaves no half clinic.
    static bool createWhole(DbEngine& engine, const QString& dataDir, const QDate& today, QString& error);

private:
    static bool makeIn(DbEngine& engine, const QString& buildDir, const QString& dataDir, const QDate& today,
                       QString& error);
};

} // namespace ortivue
