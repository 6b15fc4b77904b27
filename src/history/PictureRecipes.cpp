/*
 * Keeps per-picture view recipes and named presets in the register database reached through the
 * shared PictureHistory. That history supplies the register location, the engine that opens
 * connections, each path's register name and the workstation identity. Reads open a read-only
 * connection per call and return the newest version. save clamps the recipe and checks its crop,
 * then in one transaction locks the file's name, reads the last version and inserts version last +
 * 1 with an audit line. reset goes through save with a default recipe, and presets drop any crop
 * both when stored and when read.
 */
#include "history/PictureRecipes.h"

#include "history/PictureHistory.h"
#include "platform/db/DbBoundMarks.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace ortivue {

namespace {

// Advisory lock space of recipe versions, so two workstations never number one version twice.
constexpr qint32 kRecipeLockSpace = 0x52435045;

// Takes the file name up to its first dot as the audit line's chart number: "/pics/1234.7.jpg"
// gives "1234", and a name without a dot is returned whole.
QString chartNoOf(const QString& path)
{
    return QFileInfo(path).fileName().section(u'.', 0, 0);
}

// Builds one loaded result: fromText gathers the keys it could not read into `unreadable`, and
// clampRecipe brings the recipe into range and yields the fields it changed, so a damaged recipe
// still comes back usable together with what was wrong.
StoredRecipe readStored(int version, const QString& text)
{
    StoredRecipe stored;
    stored.version = version;
    stored.recipe = ViewRecipe::fromText(text, &stored.unreadable);
    stored.clamped = clampRecipe(stored.recipe);
    return stored;
}

QString notSavedNotice(const QString& why)
{
    return QStringLiteral("조정을 저장하지 못하였습니다. 마지막으로 저장된 조정이 그대로 쓰입니다.\n%1").arg(why);
}

} // namespace

// Merges the two lists without repeats, clamped fields first: clamped {a} and unreadable {a, b}
// give {a, b}.
QString StoredRecipe::notice() const
{
    QStringList fields = clamped;
    for (const QString& key : unreadable)
        if (!fields.contains(key))
            fields << key;
    return clampedFieldsText(fields);
}

PictureRecipes::PictureRecipes(const PictureHistory& history)
    : history_(history)
{
}

// Goes through loadMany with a single path. `stored` is reset first, so after a read failure, or
// when nothing was ever saved, it holds the identity recipe at version 0; only a read failure
// returns false.
bool PictureRecipes::load(const QString& path, StoredRecipe& stored, QString& problem) const
{
    stored = StoredRecipe{};
    QString why;
    const QHash<QString, StoredRecipe> found = loadMany({path}, why);
    if (!why.isEmpty()) {
        problem = why;
        return false;
    }
    stored = found.value(path);
    return true;
}

// With no register location it returns an empty result and leaves `problem` unset.
QHash<QString, StoredRecipe> PictureRecipes::loadMany(const QStringList& paths, QString& problem) const
{
    QHash<QString, StoredRecipe> found;
    if (paths.isEmpty() || history_.registerLocation().isEmpty())
        return found;
    QHash<QString, QString> pathOfName;
    QVariantList values;
    // Each register name is queried once. When two paths share a name, only the first is kept, so
    // only that path appears in the result.
    for (const QString& path : paths) {
        const QString name = history_.registerName(path);
        if (pathOfName.contains(name))
            continue;
        pathOfName.insert(name, path);
        values << name;
    }
    DbError error;
    auto connection =
        history_.engine().open(history_.registerLocation(), DbAccess::ReadOnly, DbTables::Register, error);
    QSqlQuery query;
    // The correlated subquery keeps only each file's highest version, so one query returns the
    // recipe in force for every name; boundMarks supplies one placeholder per value.
    if (!connection ||
        !connection->exec(query,
                          QStringLiteral("select r.file, r.version, r.recipe from picture_recipe r where r.file in "
                                         "(%1) and r.version = (select max(version) from picture_recipe m "
                                         "where m.file = r.file)")
                              .arg(boundMarks(values.size())),
                          values, error)) {
        problem = QStringLiteral("그림의 조정을 읽지 못하였습니다 (%1).").arg(error.text);
        return found;
    }
    // Rows are mapped back from register name to the caller's path; a file with no saved version
    // returns no row and is absent.
    while (query.next())
        found.insert(pathOfName.value(query.value(0).toString()),
                     readStored(query.value(1).toInt(), query.value(2).toString()));
    return found;
}

PictureRecipes::SaveResult PictureRecipes::save(const QString& path, const ViewRecipe& recipe, QSize pictureSize,
                                                QString& problem, int* version)
{
    // The clamped copy, never the caller's recipe, is what gets checked, compared and stored.
    ViewRecipe wanted = recipe;
    clampRecipe(wanted);
    if (!cropFits(wanted, pictureSize)) {
        problem = QStringLiteral("자르는 영역이 그림 밖에 있어 조정을 저장하지 않았습니다.");
        return SaveResult::Refused;
    }
    if (history_.registerLocation().isEmpty()) {
        problem = notSavedNotice(QStringLiteral("화상정보 데이타가 설정되지 않았습니다."));
        return SaveResult::Failed;
    }
    const QString name = history_.registerName(path);
    DbError error;
    auto connection =
        history_.engine().open(history_.registerLocation(), DbAccess::ReadWrite, DbTables::Register, error);
    // The transaction opens before the advisory lock on the file's name, so two workstations
    // saving one picture take turns, and the second reads the first's row before choosing last +
    // 1.
    const bool begun = connection && connection->begin(error);
    bool ok = begun && connection->lockKey(kRecipeLockSpace, name, error);
    QSqlQuery query;
    // Only the newest row is needed: its version numbers the next one and its text decides whether
    // anything changed.
    ok = ok && connection->exec(query,
                                QStringLiteral("select version, recipe from picture_recipe where file = ? "
                                               "order by version desc limit 1"),
                                {name}, error);
    // With no row, or after a failed step, last stays 0 and lastText empty, so the first version
    // saved is 1.
    int last = 0;
    QString lastText;
    if (ok && query.next()) {
        last = query.value(0).toInt();
        lastText = query.value(1).toString();
    }
    // Releases the select's result before the insert runs on the same connection.
    query = QSqlQuery();
    // Never null: a reset is stored as an empty text, and a null would bind as SQL NULL.
    const QString text = wanted.isIdentity() ? QString(QLatin1String("")) : wanted.toText();
    // Text equal to the newest stored text is not written again; the transaction is dropped and
    // the existing number reported. Example: last 3 with text T and wanted T gives Unchanged with
    // *version 3. The last > 0 guard sends an identity recipe with no history to the next branch
    // instead.
    if (ok && (last > 0 || !wanted.isIdentity()) && lastText == text) {
        connection->rollback();
        if (version)
            *version = last;
        return SaveResult::Unchanged;
    }
    // Resetting a picture that never had a recipe writes nothing and leaves `version` unset.
    if (ok && last == 0 && wanted.isIdentity()) {
        connection->rollback();
        return SaveResult::Unchanged;
    }
    // Host and user are cut to 64 characters before binding.
    ok = ok && connection->exec(QStringLiteral("insert into picture_recipe (file, version, recipe, saved_utc, host, "
                                               "os_user) values (?, ?, ?, ?, ?, ?)"),
                                {name, last + 1, text, utcNow(), history_.identity().host.left(64),
                                 history_.identity().osUser.left(64)},
                                error);
    // The file is not touched: its recorded hash stands before and after.
    QString hash;
    if (ok) {
        const auto recorded = HistoryRecords::recordedContents(*connection, {name}, error);
        hash = recorded.value(name).sha256;
    }
    // The detail reads "v4 <recipe text>", or "v4" with the reset word when the stored text is
    // empty.
    AuditEntry entry{AuditAction::Adjust,
                     chartNoOf(path),
                     name,
                     hash,
                     hash,
                     QStringLiteral("v%1 %2").arg(last + 1).arg(text.isEmpty() ? QStringLiteral("원래대로") : text)};
    // `error` is shared by every step, so a failure while reading the recorded hash also abandons
    // the save.
    ok = ok && !error.failed() && HistoryRecords::recordAudit(*connection, history_.identity(), entry, error);
    // `version` is set only after the commit. Any failure from begin onward rolls back if a
    // transaction was opened, so no version is left without its audit line.
    if (ok && connection->commit(error)) {
        if (version)
            *version = last + 1;
        return SaveResult::Saved;
    }
    if (begun)
        connection->rollback();
    problem = notSavedNotice(error.text);
    return SaveResult::Failed;
}

// A reset saves the default recipe with an empty picture size, so it is numbered and audited like
// any other change; no version number is reported back.
PictureRecipes::SaveResult PictureRecipes::reset(const QString& path, QString& problem)
{
    return save(path, ViewRecipe{}, {}, problem);
}

// Lists every saved version of one file in ascending order, as raw text rather than parsed
// recipes; an unset register location gives an empty list and no problem.
QList<RecipeVersion> PictureRecipes::versions(const QString& path, QString& problem) const
{
    QList<RecipeVersion> list;
    if (history_.registerLocation().isEmpty())
        return list;
    DbError error;
    auto connection =
        history_.engine().open(history_.registerLocation(), DbAccess::ReadOnly, DbTables::Register, error);
    QSqlQuery query;
    if (!connection ||
        !connection->exec(query,
                          QStringLiteral("select version, recipe, saved_utc, host, os_user from picture_recipe "
                                         "where file = ? order by version"),
                          {history_.registerName(path)}, error)) {
        problem = QStringLiteral("그림의 조정 이력을 읽지 못하였습니다 (%1).").arg(error.text);
        return list;
    }
    while (query.next())
        list << RecipeVersion{query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                              query.value(3).toString(), query.value(4).toString()};
    return list;
}

QList<QPair<QString, ViewRecipe>> PictureRecipes::presets(QString& problem) const
{
    QList<QPair<QString, ViewRecipe>> list;
    if (history_.registerLocation().isEmpty())
        return list;
    DbError error;
    auto connection =
        history_.engine().open(history_.registerLocation(), DbAccess::ReadOnly, DbTables::Register, error);
    QSqlQuery query;
    if (!connection ||
        !connection->exec(query, QStringLiteral("select name, recipe from recipe_preset order by name"), {}, error)) {
        problem = QStringLiteral("조정 견본을 읽지 못하였습니다 (%1).").arg(error.text);
        return list;
    }
    // Preset texts are parsed, clamped and stripped of their crop on read as well, so whatever the
    // table holds, a returned preset never carries a crop or an out-of-range value.
    while (query.next()) {
        ViewRecipe recipe = ViewRecipe::fromText(query.value(1).toString());
        clampRecipe(recipe);
        recipe.crop = QRect(); // a crop belongs to one picture
        list.append({query.value(0).toString(), recipe});
    }
    return list;
}

bool PictureRecipes::savePreset(const QString& name, const ViewRecipe& recipe, QString& problem)
{
    // Names are trimmed and cut to 40 characters, so names that differ only beyond that save to
    // one preset. A blank name or an unset register location returns false without setting
    // `problem`.
    const QString trimmed = name.trimmed().left(40);
    if (trimmed.isEmpty() || history_.registerLocation().isEmpty())
        return false;
    ViewRecipe kept = recipe;
    clampRecipe(kept);
    kept.crop = QRect();
    DbError error;
    auto connection =
        history_.engine().open(history_.registerLocation(), DbAccess::ReadWrite, DbTables::Register, error);
    const bool begun = connection && connection->begin(error);
    // Delete then insert in one transaction replaces a name's recipe. The empty-literal prefix
    // makes the bound value a non-null string even when toText is empty.
    if (begun && connection->exec(QStringLiteral("delete from recipe_preset where name = ?"), {trimmed}, error) &&
        connection->exec(QStringLiteral("insert into recipe_preset (name, recipe) values (?, ?)"),
                         {trimmed, QString(QLatin1String("")) + kept.toText()}, error) &&
        connection->commit(error))
        return true;
    if (begun)
        connection->rollback();
    problem = QStringLiteral("조정 견본을 저장하지 못하였습니다 (%1).").arg(error.text);
    return false;
}

} // namespace ortivue
