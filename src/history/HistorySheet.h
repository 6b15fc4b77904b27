#pragma once

#include "history/HistoryQueries.h"
#include "platform/sheet/Sheet.h"

namespace ortivue {

// The printed history of a picture and its patient: the kept versions of the picture, the
// pictures in the recycle area and the audit lines in date order, one line each.
Sheet pictureHistorySheet(const QString& chartNo, const QString& pictureName, const QList<PictureVersionItem>& versions,
                          const QList<RecycledItem>& recycled, const QList<AuditItem>& audit);

// An audit action as the clinic reads it: the Korean word with the stored word beside it,
// "복원 (restore)"; an unknown word as it is.
QString auditActionCaption(const QString& action);

// A stored UTC time as the clinic reads it: local time, "yyyy-MM-dd hh:mm:ss".
QString localTimeOf(const QString& utc);

} // namespace ortivue
