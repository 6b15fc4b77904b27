#pragma once

#include <QString>
#include <QStringList>

namespace ortivue {

class DbEngine;

struct BackupRequest {
    QString target;
    // SQLite database files (resolved paths), copied through SQLite's online backup, so a
    // workstation may go on working meanwhile.
    QStringList databases;
    // The register as the workstation opens it; its copy (when it is one of `databases`) is
    // what the copied pictures are verified against.
    QString registerLocation;
    QString pictureFolder;
};

struct BackupReport {
    bool complete = false;
    QString error; // why the copy is not complete
    int copied = 0;
    int unchanged = 0;
    QStringList findings; // what verifying the copy found
};

// Copies a clinic into `target`: databases/ holds the databases, pictures/ the picture folder
// with its kept versions. A picture is copied only when it changed since the last run (a
// manifest keeps each copied file's size, time and hash; versions are named by their hash).
// The copy is then verified; until that has passed, the file "BACKUP-INCOMPLETE" in the
// target says that the copy must not be trusted.
BackupReport backupClinic(DbEngine& engine, const BackupRequest& request);

} // namespace ortivue
