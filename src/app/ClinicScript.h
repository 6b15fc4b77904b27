#pragma once

#include <QString>

class QTextStream;

namespace ortivue {

class ScriptAsker;
class Workstation;

// `ortivue --clinic-script FILE`: works through a script of user actions with nobody at the
// screen, one action a line, and writes what became of each as one JSON line into FILE.log.
// A run that was killed and started again reads that log first: what is written there as
// done or failed is not done again, and an action it began is finished from what the
// register's audit trail shows, so nothing is done twice and nothing is lost. An action that
// fails under a passing fault (a server restart, a full disk, a stopped archive) is tried again
// until the script's patience runs out, then written as failed.
int clinicScriptCommand(Workstation& workstation, ScriptAsker& asker, const QString& scriptFile, QTextStream& err);

} // namespace ortivue
