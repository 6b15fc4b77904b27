#pragma once

#include "platform/files/ProcessOwnedName.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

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
// The workstation process a temporary name carries; nothing for names of earlier versions.
std::optional<ProcessOwner> temporaryOwner(const QString& fileName);
// Removes the temporary files of `pictureFolder` that no running workstation owns (see
// isLeftoverOfEndedProcess: the picture folder may be shared by several workstations,
// one of them filing while another starts); the count.
int sweepTemporaries(const QString& pictureFolder, const QDateTime& now);
// The filed-picture files of `pictureFolder` ("chart.YYYYMMDDn") that no register row names,
// sorted. False and `error` when the register cannot be read.
bool unregisteredPictures(DbEngine& engine, const QString& registerLocation, const QString& pictureFolder,
                          QStringList& files, QString& error);

// At start-up, once this copy holds the data folder's lock: sweeps the leftover temporaries and writes the list of pictures without a row to "unregistered-pictures.txt"
// in the data folder (removed when there are none).
void tidyAtStartUp(Workstation& workstation, const QDateTime& now);

} // namespace FilingLeftovers

} // namespace ortivue
