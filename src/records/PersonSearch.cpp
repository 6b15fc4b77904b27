/*
 * Looks up patients in the person table through a read-only DbEngine connection. byName and
 * byChartNo choose the column, the match and the order. run builds one parameterized query capped
 * at kMaxRows, fills the rows and reports progress after each row. The free functions convert
 * split chart-number cells and keep the similar-names switch in a file, independent of the search.
 */
#include "records/PersonSearch.h"

#include "platform/db/DbEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>

namespace ortivue {

namespace {

QString cell(const QSqlQuery& query, int column)
{
    const QVariant value = query.value(column);
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Only ASCII letters count, since those are the letters whose case SQLite's LIKE ignores.
bool hasLatinLetter(const QString& text)
{
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    return false;
}

} // namespace

PersonSearch::PersonSearch(DbEngine& engine, QString personLocation)
    : engine_(engine)
    , location_(std::move(personLocation))
{
}

bool PersonSearch::byName(const QString& name, bool similar, QList<PersonRow>& rows, DbError& error,
                          const Progress& progress)
{
    const QString text = name.trimmed();
    if (similar)
        return run(QStringLiteral("nm"), Match::Prefix, text, QStringLiteral("nm asc, code asc"), rows, error, progress);
    return run(QStringLiteral("nm"), Match::Exact, text, QStringLiteral("code asc"), rows, error, progress);
}

bool PersonSearch::byChartNo(const QString& text, QList<PersonRow>& rows, DbError& error, const Progress& progress)
{
    const QString chartNo = text.trimmed();
    // Example: "1" finds only chart number 1, while "12" finds 12, 120, 1234 and so on; an empty
    // text asks for an empty chart number.
    return run(QStringLiteral("code"), chartNo.size() > 1 ? Match::Prefix : Match::Exact, chartNo,
               QStringLiteral("code asc"), rows, error, progress);
}

bool PersonSearch::run(const QString& column, Match match, const QString& text, const QString& order,
                       QList<PersonRow>& rows, DbError& error, const Progress& progress)
{
    // Cleared first, so on failure the caller gets an empty list.
    rows.clear();
    auto connection = engine_.open(location_, DbAccess::ReadOnly, DbTables::Patients, error);
    if (!connection)
        return false;
    QString condition = column + QStringLiteral(" = ?");
    QVariantList values{text};
    if (match == Match::Prefix) {
        condition = column + QStringLiteral(" like ? escape '\\'");
        values = {DbEngine::likePrefix(text)};
        // SQLite compares texts by their UTF-8 bytes, so every text that begins with the prefix
        // lies between the prefix and the prefix followed by the highest character: the range
        // lets an index on the column find them without reading the whole table. Its LIKE
        // ignores the case of Latin letters, which a byte range does not, so a prefix holding
        // them is left to LIKE alone.
        if (!connection->isPostgres() && !text.isEmpty() && !hasLatinLetter(text)) {
            static const char32_t highest = 0x10FFFF;
            // Example for column code and text "12": code like ? escape '\' and code >= '12' and
            // code < '12' followed by U+10FFFF.
            condition += QStringLiteral(" and %1 >= ? and %1 < ?").arg(column);
            values << text << text + QString::fromUcs4(&highest, 1);
        }
    }
    QSqlQuery query;
    const QString sql = QStringLiteral("select nm, code, id, pnm5, pid, tel from person where %1 order by %2 limit %3")
                            .arg(condition, order)
                            .arg(kMaxRows);
    // The SQL limit and the loop's count both stop at kMaxRows.
    if (!connection->exec(query, sql, values, error))
        return false;
    while (rows.size() < kMaxRows && query.next()) {
        rows.append(PersonRow{cell(query, 0), cell(query, 1), cell(query, 2), cell(query, 3), cell(query, 4),
                              cell(query, 5)});
        if (progress)
            progress(int(rows.size()));
    }
    return true;
}

QString splitAfterSixth(const QString& value)
{
    // Example: "12345" gives "12345 -" and "12345678" gives "123456-78".
    const QString padded = value.leftJustified(6, u' ');
    return padded.left(6) + u'-' + padded.mid(6);
}

QString chartNoFromSplitCell(const QString& cell)
{
    // Undoes splitAfterSixth: "123456-78" gives "12345678" and "12345 -" gives "12345"; a cell
    // without a hyphen at index 6 is only trimmed.
    if (cell.size() >= 7 && cell.at(6) == u'-')
        return (cell.left(6) + cell.mid(7)).trimmed();
    return cell.trimmed();
}

bool readSimilarNamesSetting(const QString& path, bool fallback)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fallback;
    bool ok = false;
    const int value = QTextStream(&file).readLine().trimmed().toInt(&ok);
    // Any non-zero number means on, so 1 reads as on as well as -1; a first line that is not a
    // number leaves fallback.
    return ok ? value != 0 : fallback;
}

bool writeSimilarNamesSetting(const QString& path, bool on)
{
    // The mkpath result is not checked; if the folder is missing, the open below fails and false
    // is returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream(&file) << (on ? -1 : 0) << '\n';
    return true;
}

} // namespace ortivue
