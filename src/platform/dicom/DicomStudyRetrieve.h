#pragma once

#include "platform/dicom/DicomArchive.h"

#include <QString>
#include <QStringList>

namespace ortivue {

// How a study comes from the archive: by C-GET on the asking association, or, for
// archives that do not offer it (or when the clinic says so), by C-MOVE to this
// workstation's own storage service, which the archive must know by AE title and address.
struct StudyRetrieval {
    bool byMove = false; // always move, even where the archive offers C-GET
    int ownPort = 0;     // the port the storage service listens on; 0: no moves
};

// Fetches one study's objects into `folder`, which must not exist yet: they are received
// beside it and the folder appears only once every object the archive announced has
// arrived, so a broken retrieval never leaves half a study. `files` are the received
// objects, in the order they came. Object names are our own, never the archive's.
bool retrieveStudy(const DicomArchive& archive, const QString& studyUid, const QString& folder, QStringList& files,
                   QString& error, const StudyRetrieval& how = {});

} // namespace ortivue
