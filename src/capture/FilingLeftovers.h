#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ortivue {

class DbEngine;
class Workstation;

// What a filing cut off by a crash or a hard kill can leave in the picture folder: temporary
// files that nothing else removes, and whole picture files whose register row was never
// committed. The first are ours alone and go; the second may be a clinic's only copy of a
// picture, so they are only listed for the user.
namespace FilingLeftovers {

// Whether a file name is one of the temporary names filing writes under.
bool isFilingTemporary(const QString& fileName);
// Removes the temporary files of `pictureFolder` last written before `startedAt`; the count.
int sweepTemporaries(const QString& pictureFolder, const QDateTime& startedAt);
// The filed-picture files of `pictureFolder` ("chart.YYYYMMDDn") that no register row names,
// sorted. False and `error` when the register cannot be read.
bool unregisteredPictures(DbEngine& engine, const QString& registerLocation, const QString& pictureFolder,
                          QStringList& files, QString& error);

// At start-up, once this copy holds the data folder's lock (taken at `lockedAt`): sweeps the
// temporaries and writes the list of pictures without a row to "unregistered-pictures.txt"
// in the data folder (removed when there are none).
void tidyAtStartUp(Workstation& workstation, const QDateTime& lockedAt);

} // namespace FilingLeftovers

} // namespace ortivue
