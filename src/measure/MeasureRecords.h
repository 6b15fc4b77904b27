#pragma once

#include "history/HistoryRecords.h"
#include "measure/Calibration.h"
#include "measure/Measurement.h"

#include <QHash>
#include <QList>
#include <QString>

namespace ortivue {

class DbConnection;
class DbEngine;
struct DbError;

namespace AuditAction {
// A filed picture's measurements or its calibration changed.
inline const QString MeasureChange = QStringLiteral("measure");
inline const QString Calibrate = QStringLiteral("calibrate");
} // namespace AuditAction

// What is measured on a filed picture, by its register key: the measurements in drawing
// order and the pixel size they are read with. Beside the picture, never in its file, so
// filing the picture again leaves them as they are.
struct PictureMeasures {
    QList<Measurement> measurements;
    PixelSpacing spacing;
};

namespace MeasureRecords {

bool read(DbConnection& connection, const QString& key, PictureMeasures& measures, DbError& error);
// The measures of many pictures in one query per table (and per slice of bound keys), by the
// keys as given; a key without rows gets empty measures. False leaves `measures` empty.
bool readMany(DbConnection& connection, const QStringList& keys, QHash<QString, PictureMeasures>& measures,
              DbError& error);
// Makes `measures` the picture's; each part that changed writes its audit line in the
// caller's transaction. Incomplete measurements and an absurd spacing are refused (false,
// Korean `error.text`) before anything is written.
bool replace(DbConnection& connection, const HistoryIdentity& who, const QString& chartNo, const QString& key,
             const PictureMeasures& measures, DbError& error);
// The same in a transaction of its own.
bool replaceNow(DbEngine& engine, const QString& registerLocation, const HistoryIdentity& who, const QString& chartNo,
                const QString& key, const PictureMeasures& measures, DbError& error);

} // namespace MeasureRecords

} // namespace ortivue
