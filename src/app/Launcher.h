#pragma once

namespace ortivue {

// Parses the command line, prepares the data folder, builds the workstation and
// opens its first window. Answers the process exit code.
int runWorkstation(int argc, char** argv);

} // namespace ortivue
