#pragma once

#include <QDate>
#include <QString>
#include <functional>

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
    // `notice` hears, in a line for the log, of a stale build lock taken over and of every
    // wait for another start that is building.
    static bool createWhole(DbEngine& engine, const QString& dataDir, const QDate& today, QString& error,
                            const std::function<void(const QString&)>& notice = {});

private:
    static bool makeIn(DbEngine& engine, const QString& buildDir, const QString& dataDir, const QDate& today,
                       QString& error);
};

} // namespace ortivue
