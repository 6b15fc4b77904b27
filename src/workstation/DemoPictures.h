#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace ortivue {

class DbEngine;

// The demo clinic's filed pictures: generated pictures of a few patients over several
// visits, written into the picture folder as "chart.YYYYMMDDn" with their register rows,
// so the comparison board, the visit picker and the search panel have something to show
// on a first start.
struct DemoPicturePatient {
    QString chart;
    QString name;
};

// Answers false with `error` filled when a file or row could not be written.
bool writeDemoPictures(DbEngine& engine, const QString& pictureFolder, const QString& registerLocation,
                       const QList<DemoPicturePatient>& patients, const QDate& today, QString& error);

} // namespace ortivue
