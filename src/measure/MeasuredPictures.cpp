/*
 * Links picture files and loaded pictures to the measurements kept for them in the register. A
 * file in the setup's picture folder is split into chart number and picture name. Those pairs are
 * matched to register rows in sliced queries to find each file's register key. The measures of all
 * keys are then read in one batch and turned into overlays whose points are shifted by half a
 * pixel. load and save open the register on each call and turn a DbError into a Korean problem
 * text, and attach gives each picture the overlay of the path at its own index.
 */
#include "measure/MeasuredPictures.h"

#include "platform/db/DbBoundMarks.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbErrorMessage.h"
#include "platform/picture/PictureBatchLoad.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace ortivue::MeasuredPictures {

namespace {

// Measurements hold pixel centres at whole numbers; a picture's continuous coordinates put
// the centre of pixel i at i + 0.5.
constexpr double kCentre = 0.5;

// Each stored point moves by half a pixel, so a point at (10, 4) is drawn at (10.5, 4.5). An
// incomplete measurement gets an empty caption, so a half-drawn mark shows no number.
OverlayMark markOf(const Measurement& measurement, const PixelSpacing& spacing, bool selected)
{
    OverlayMark mark;
    for (const QPointF& point : measurement.points)
        mark.points << point + QPointF(kCentre, kCentre);
    mark.caption = measurement.complete() ? measurement.caption(spacing) : QString();
    mark.selected = selected;
    return mark;
}

// The register location comes from the current setup. picturesOf and overlaysFor return nothing
// when it is empty, before any connection is opened.
QString registerLocation(Workstation& workstation)
{
    return workstation.currentSetup().Path_ChartGrp();
}

// One overlaysFor lookup serves all the paths, and picture i then takes the overlay of paths[i].
// Indexes past the shorter of count and paths are left alone, as are paths with no filed picture.
// `picture` must return a reference so that setOverlay changes the caller's list.
template <typename Get> void attachTo(Workstation& workstation, const QStringList& paths, qsizetype count, Get picture)
{
    const QHash<QString, PictureOverlay> overlays = overlaysFor(workstation, paths);
    for (qsizetype i = 0; i < count && i < paths.size(); ++i)
        if (const auto found = overlays.constFind(paths.at(i)); found != overlays.cend())
            picture(i).setOverlay(*found);
}

} // namespace

PictureOverlay overlayOf(const MeasuredPicture& owner, const PictureMeasures& measures, int selected,
                         const Measurement* draft)
{
    PictureOverlay overlay{owner.key, owner.chartNo, {}};
    // Only mark i == selected is selected, so the default -1 selects none.
    for (qsizetype i = 0; i < measures.measurements.size(); ++i)
        overlay.marks << markOf(measures.measurements.at(i), measures.spacing, i == selected);
    // The draft is appended after the stored marks, always selected and read with the same
    // spacing.
    if (draft)
        overlay.marks << markOf(*draft, measures.spacing, true);
    return overlay;
}

namespace {

// The files of the picture folder among `paths` by their chart number and picture name
// (filed pictures are named chart number "." picture name).
struct FiledName {
    QString chartNo;
    QString picture;
};
// Only files directly in the setup's folder count, because a file in a subfolder has another
// absolutePath. A name splits at its first dot: "123.ap.jpg" gives chart number "123" and picture
// "ap.jpg". A name with no dot, or one that starts with a dot, is left out, and so is every path
// when the setup gives no folder.
QHash<QString, FiledName> filedNamesOf(Workstation& workstation, const QStringList& paths)
{
    QHash<QString, FiledName> named;
    const QString folder = workstation.currentSetup().Setup(40);
    if (folder.isEmpty())
        return named;
    const QString folderPath = QFileInfo(folder).absoluteFilePath();
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (path.isEmpty() || file.absolutePath() != folderPath)
            continue;
        const QString name = file.fileName();
        const qsizetype dot = name.indexOf(u'.');
        if (dot > 0)
            named.insert(path, {name.left(dot), name.mid(dot + 1)});
    }
    return named;
}

// One query for all the files (per slice of bound names): the rows of their chart numbers
// and picture names, matched to each file's own pair here.
bool picturesOn(DbConnection& connection, const QHash<QString, FiledName>& named,
                QHash<QString, MeasuredPicture>& found, DbError& error)
{
    // Several paths can name the same pair, so each pair keeps a list of paths and one matching
    // row serves them all.
    QHash<QPair<QString, QString>, QStringList> pathsOf;
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        pathsOf[{it->chartNo, it->picture}] << it.key();
    const QList<QPair<QString, QString>> pairs = pathsOf.keys();
    // Bound values in slices, well under every backend's limit of parameters.
    constexpr qsizetype kSlice = 100;
    for (qsizetype start = 0; start < pairs.size(); start += kSlice) {
        // Pairs go out in slices of up to 100, so 250 pairs take three queries: 100, 100 and 50.
        const QList<QPair<QString, QString>> slice = pairs.mid(start, kSlice);
        QStringList codes;
        QStringList names;
        // Codes and names are deduplicated within the slice. The values are bound in the same
        // order as the two lists of marks: all codes first, then all names.
        for (const auto& pair : slice) {
            if (!codes.contains(pair.first))
                codes << pair.first;
            if (!names.contains(pair.second))
                names << pair.second;
        }
        QVariantList values(codes.cbegin(), codes.cend());
        values.append(QVariantList(names.cbegin(), names.cend()));
        QSqlQuery query;
        if (!connection.exec(query,
                             QStringLiteral("select \"key\", code, picnm from capture where tn3 = 9 and code in (%1) "
                                            "and picnm in (%2)")
                                 .arg(boundMarks(codes.size()), boundMarks(names.size())),
                             values, error))
            return false;
        // The two `in` lists match any code with any name of the slice, so rows can return for
        // pairs that no file has, and those are skipped below.
        while (query.next()) {
            const auto paths = pathsOf.constFind({query.value(1).toString(), query.value(2).toString()});
            if (paths == pathsOf.cend())
                continue; // a chart number and a picture name of two different files
            // The first row for a path wins, and later rows of the same pair leave it unchanged.
            // Key and chart number are trimmed of surrounding spaces before they are stored.
            for (const QString& path : *paths)
                if (!found.contains(path))
                    found.insert(path, {query.value(0).toString().trimmed(), query.value(1).toString().trimmed()});
        }
    }
    return true;
}

} // namespace

// A path that is set, missing or failed, a failed open and a failed query all give an empty hash.
// `return {}` also drops any rows already found in an earlier slice.
QHash<QString, MeasuredPicture> picturesOf(Workstation& workstation, const QStringList& paths)
{
    QHash<QString, MeasuredPicture> found;
    const QString location = registerLocation(workstation);
    const QHash<QString, FiledName> named = filedNamesOf(workstation, paths);
    if (location.isEmpty() || named.isEmpty())
        return found;
    DbError error;
    auto connection = workstation.db().open(location, DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection || !picturesOn(*connection, named, found, error))
        return {};
    return found;
}

// A connection that fails to open and a read that fails both give the same problem prefix,
// followed by the DbError's message.
bool load(Workstation& workstation, const QString& key, PictureMeasures& measures, QString& problem)
{
    DbError error;
    auto connection =
        workstation.db().open(registerLocation(workstation), DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection || !MeasureRecords::read(*connection, key, measures, error)) {
        problem = QStringLiteral("측정을 읽지 못하였습니다: %1").arg(dbErrorMessage(error));
        return false;
    }
    return true;
}

// The audit lines carry this process's history identity. replaceNow runs its own transaction, so
// the caller needs none.
bool save(Workstation& workstation, const MeasuredPicture& owner, const PictureMeasures& measures, QString& problem)
{
    DbError error;
    if (MeasureRecords::replaceNow(workstation.db(), registerLocation(workstation), HistoryIdentity::ofThisProcess(),
                                   owner.chartNo, owner.key, measures, error))
        return true;
    problem = QStringLiteral("측정을 기록하지 못하였습니다: %1").arg(dbErrorMessage(error));
    return false;
}

// Overlays are inserted only after every read has succeeded, so a failure at any step returns an
// empty hash.
QHash<QString, PictureOverlay> overlaysFor(Workstation& workstation, const QStringList& paths)
{
    QHash<QString, PictureOverlay> overlays;
    const QString location = registerLocation(workstation);
    const QHash<QString, FiledName> named = filedNamesOf(workstation, paths);
    if (location.isEmpty() || named.isEmpty())
        return overlays;
    // One connection, one query for which pictures the files are and one per table for
    // their measures, however many files.
    DbError error;
    auto connection = workstation.db().open(location, DbAccess::ReadOnly, DbTables::Register, error);
    QHash<QString, MeasuredPicture> owners;
    if (!connection || !picturesOn(*connection, named, owners, error) || owners.isEmpty())
        return overlays;
    QStringList keys;
    // Two paths of the same picture give the same key twice; readMany takes the keys as given.
    for (const MeasuredPicture& owner : std::as_const(owners))
        keys << owner.key;
    QHash<QString, PictureMeasures> measures;
    if (!MeasureRecords::readMany(*connection, keys, measures, error))
        return overlays;
    // Even without measurements: the key lets a window measure the picture.
    for (auto owner = owners.cbegin(); owner != owners.cend(); ++owner)
        overlays.insert(owner.key(), overlayOf(*owner, measures.value(owner->key)));
    return overlays;
}

// Pictures without a key are skipped. A key shared by several pictures is read once and keeps the
// first picture's chart number. Unlike overlaysFor, the result is keyed by register key, not by
// path.
QHash<QString, PictureOverlay> overlaysOfKeys(Workstation& workstation, const QList<Picture>& pictures)
{
    QHash<QString, PictureOverlay> overlays;
    QHash<QString, MeasuredPicture> owners;
    for (const Picture& picture : pictures) {
        const MeasuredPicture owner{picture.overlay().pictureKey, picture.overlay().chartNo};
        if (!owner.key.isEmpty() && !owners.contains(owner.key))
            owners.insert(owner.key, owner);
    }
    if (owners.isEmpty())
        return overlays;
    DbError error;
    auto connection =
        workstation.db().open(registerLocation(workstation), DbAccess::ReadOnly, DbTables::Register, error);
    QHash<QString, PictureMeasures> measures;
    if (!connection || !MeasureRecords::readMany(*connection, owners.keys(), measures, error))
        return overlays;
    for (auto owner = owners.cbegin(); owner != owners.cend(); ++owner)
        overlays.insert(owner.key(), overlayOf(*owner, measures.value(owner.key())));
    return overlays;
}

// The overlay goes to each LoadedPicture's own picture member, matched by index to paths.
void attach(Workstation& workstation, const QStringList& paths, QList<LoadedPicture>& loaded)
{
    attachTo(workstation, paths, loaded.size(), [&](qsizetype i) -> Picture& { return loaded[i].picture; });
}

// The same attach for plain pictures, matched by index to paths.
void attach(Workstation& workstation, const QStringList& paths, QList<Picture>& pictures)
{
    attachTo(workstation, paths, pictures.size(), [&](qsizetype i) -> Picture& { return pictures[i]; });
}

} // namespace ortivue::MeasuredPictures
