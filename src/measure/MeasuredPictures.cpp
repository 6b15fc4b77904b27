#include "measure/MeasuredPictures.h"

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

OverlayMark markOf(const Measurement& measurement, const PixelSpacing& spacing, bool selected)
{
    OverlayMark mark;
    for (const QPointF& point : measurement.points)
        mark.points << point + QPointF(kCentre, kCentre);
    mark.caption = measurement.complete() ? measurement.caption(spacing) : QString();
    mark.selected = selected;
    return mark;
}

QString registerLocation(Workstation& workstation)
{
    return workstation.currentSetup().Path_ChartGrp();
}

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
    for (qsizetype i = 0; i < measures.measurements.size(); ++i)
        overlay.marks << markOf(measures.measurements.at(i), measures.spacing, i == selected);
    if (draft)
        overlay.marks << markOf(*draft, measures.spacing, true);
    return overlay;
}

QHash<QString, MeasuredPicture> picturesOf(Workstation& workstation, const QStringList& paths)
{
    QHash<QString, MeasuredPicture> found;
    const QString folder = workstation.currentSetup().Setup(40);
    const QString location = registerLocation(workstation);
    if (folder.isEmpty() || location.isEmpty())
        return found;
    const QString folderPath = QFileInfo(folder).absoluteFilePath();
    DbError error;
    std::unique_ptr<DbConnection> connection;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (path.isEmpty() || file.absolutePath() != folderPath)
            continue;
        // Filed pictures are named chart number "." picture name.
        const QString name = file.fileName();
        const qsizetype dot = name.indexOf(u'.');
        if (dot <= 0)
            continue;
        if (!connection) {
            connection = workstation.db().open(location, DbAccess::ReadOnly, DbTables::Register, error);
            if (!connection)
                return found;
        }
        QSqlQuery query;
        if (!connection->exec(query,
                              QStringLiteral("select \"key\", code from capture where tn3 = 9 and code = ? and "
                                             "picnm = ?"),
                              {name.left(dot), name.mid(dot + 1)}, error))
            return found;
        if (query.next())
            found.insert(path, {query.value(0).toString().trimmed(), query.value(1).toString().trimmed()});
    }
    return found;
}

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

bool save(Workstation& workstation, const MeasuredPicture& owner, const PictureMeasures& measures, QString& problem)
{
    DbError error;
    if (MeasureRecords::replaceNow(workstation.db(), registerLocation(workstation), HistoryIdentity::ofThisProcess(),
                                   owner.chartNo, owner.key, measures, error))
        return true;
    problem = QStringLiteral("측정을 기록하지 못하였습니다: %1").arg(dbErrorMessage(error));
    return false;
}

QHash<QString, PictureOverlay> overlaysFor(Workstation& workstation, const QStringList& paths)
{
    QHash<QString, PictureOverlay> overlays;
    const QHash<QString, MeasuredPicture> owners = picturesOf(workstation, paths);
    if (owners.isEmpty())
        return overlays;
    DbError error;
    auto connection =
        workstation.db().open(registerLocation(workstation), DbAccess::ReadOnly, DbTables::Register, error);
    if (!connection)
        return overlays;
    for (auto owner = owners.cbegin(); owner != owners.cend(); ++owner) {
        PictureMeasures measures;
        if (!MeasureRecords::read(*connection, owner->key, measures, error))
            return overlays;
        // Even without measurements: the key lets a window measure the picture.
        overlays.insert(owner.key(), overlayOf(*owner, measures));
    }
    return overlays;
}

QHash<QString, PictureOverlay> overlaysOfKeys(Workstation& workstation, const QList<Picture>& pictures)
{
    QHash<QString, PictureOverlay> overlays;
    std::unique_ptr<DbConnection> connection;
    DbError error;
    for (const Picture& picture : pictures) {
        const MeasuredPicture owner{picture.overlay().pictureKey, picture.overlay().chartNo};
        if (owner.key.isEmpty() || overlays.contains(owner.key))
            continue;
        if (!connection) {
            connection =
                workstation.db().open(registerLocation(workstation), DbAccess::ReadOnly, DbTables::Register, error);
            if (!connection)
                return overlays;
        }
        PictureMeasures measures;
        if (!MeasureRecords::read(*connection, owner.key, measures, error))
            return overlays;
        overlays.insert(owner.key, overlayOf(owner, measures));
    }
    return overlays;
}

void attach(Workstation& workstation, const QStringList& paths, QList<LoadedPicture>& loaded)
{
    attachTo(workstation, paths, loaded.size(), [&](qsizetype i) -> Picture& { return loaded[i].picture; });
}

void attach(Workstation& workstation, const QStringList& paths, QList<Picture>& pictures)
{
    attachTo(workstation, paths, pictures.size(), [&](qsizetype i) -> Picture& { return pictures[i]; });
}

} // namespace ortivue::MeasuredPictures
