#pragma once

#include "platform/db/DbError.h"

#include <QList>
#include <QString>

#include <functional>

namespace ortivue {

class DbEngine;

// One patient as the search lists it, values trimmed (a null column reads empty).
struct PersonRow {
    QString name;        // nm
    QString chartNo;     // code
    QString id;          // resident registration number
    QString insuredName; // pnm5
    QString insuredId;   // pid
    QString tel;
};

// Finds patients in the clinic's person table by name or by chart number. Texts are bound
// as values and prefixes escaped, so a name holding ', % or _ finds exactly what it says.
class PersonSearch {
public:
    static constexpr int kMaxRows = 100;
    // Told the count of rows listed so far after each row.
    using Progress = std::function<void(int rowsListed)>;

    PersonSearch(DbEngine& engine, QString personLocation);

    // With `similar` names that begin with the text, ordered by name; otherwise the exact
    // name, ordered by chart number. At most kMaxRows rows.
    bool byName(const QString& name, bool similar, QList<PersonRow>& rows, DbError& error,
                const Progress& progress = {});
    // One character: that exact chart number; more: chart numbers beginning with the text.
    bool byChartNo(const QString& text, QList<PersonRow>& rows, DbError& error, const Progress& progress = {});

private:
    enum class Match { Exact, Prefix };
    bool run(const QString& column, Match match, const QString& text, const QString& order, QList<PersonRow>& rows,
             DbError& error, const Progress& progress);

    DbEngine& engine_;
    QString location_;
};

// A number shown split after its sixth character: padded to six, the six, "-", the rest.
QString splitAfterSixth(const QString& value);
// The chart number a split cell stands for: the hyphen at the seventh place taken out, trimmed.
QString chartNoFromSplitCell(const QString& cell);

// The similar-names switch kept in a one-line file (-1 on, 0 off). A missing or unreadable
// file leaves `fallback`.
bool readSimilarNamesSetting(const QString& path, bool fallback);
bool writeSimilarNamesSetting(const QString& path, bool on);

} // namespace ortivue
