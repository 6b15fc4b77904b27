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
        return run(QStringLiteral("nm like ? escape '\\'"), DbEngine::likePrefix(text), QStringLiteral("nm asc, code asc"), rows,
                   error, progress);
    return run(QStringLiteral("nm = ?"), text, QStringLiteral("code asc"), rows, error, progress);
}

bool PersonSearch::byChartNo(const QString& text, QList<PersonRow>& rows, DbError& error, const Progress& progress)
{
    const QString chartNo = text.trimmed();
    if (chartNo.size() > 1)
        return run(QStringLiteral("code like ? escape '\\'"), DbEngine::likePrefix(chartNo), QStringLiteral("code asc"),
                   rows, error, progress);
    return run(QStringLiteral("code = ?"), chartNo, QStringLiteral("code asc"), rows, error, progress);
}

bool PersonSearch::run(const QString& condition, const QString& value, const QString& order, QList<PersonRow>& rows,
                       DbError& error, const Progress& progress)
{
    rows.clear();
    auto connection = engine_.open(location_, DbAccess::ReadOnly, DbTables::Patients, error);
    if (!connection)
        return false;
    QSqlQuery query;
    const QString sql = QStringLiteral("select nm, code, id, pnm5, pid, tel from person where %1 order by %2 limit %3")
                            .arg(condition, order)
                            .arg(kMaxRows);
    if (!connection->exec(query, sql, {value}, error))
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
    const QString padded = value.leftJustified(6, u' ');
    return padded.left(6) + u'-' + padded.mid(6);
}

QString chartNoFromSplitCell(const QString& cell)
{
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
    return ok ? value != 0 : fallback;
}

bool writeSimilarNamesSetting(const QString& path, bool on)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream(&file) << (on ? -1 : 0) << '\n';
    return true;
}

} // namespace ortivue
