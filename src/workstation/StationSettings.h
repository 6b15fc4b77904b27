#pragma once

#include <QString>

namespace ortivue {

class Workstation;

// This workstation's own settings, kept in ini/capture.ini of its data folder rather than in
// the clinic's shared setup store: each chair's computer watches its own import folder,
// and may read its waiting list and receive archive studies its own way.
struct StationSettings {
    QString importFolder;             // [ImportFolder] Path; empty: none watched
    bool waitingFromWorklist = false; // [Worklist] Source=worklist; else the list database
    int ownDicomPort = 0;             // [Dicom] OwnPort; 0: no storage service for C-MOVE

    static StationSettings read(const Workstation& workstation);
    // False when the file could not be written.
    bool write(const Workstation& workstation) const;
};

} // namespace ortivue
