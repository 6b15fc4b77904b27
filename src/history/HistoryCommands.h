#pragma once

#include <QString>

class QTextStream;

namespace ortivue {

class Workstation;
struct BackupRequest;

// `ortivue --verify [--full]`: one line per finding on `out`. Exit status 0 when the
// register and the picture folder agree, 1 with findings, 2 when the check could not run.
int verifyCommand(Workstation& workstation, bool full, QTextStream& out, QTextStream& err);

// `ortivue --backup DIR`: the clinic's SQLite databases, pictures and versions copied and
// verified. 0 when the copy is complete and verified, 1 when it is not.
// What a backup of this workstation's clinic copies: the setup databases of the data folder
// and the register and patient table when they are SQLite files.
BackupRequest backupRequestFor(Workstation& workstation, const QString& target);
int backupCommand(Workstation& workstation, const QString& target, QTextStream& out, QTextStream& err);

} // namespace ortivue
