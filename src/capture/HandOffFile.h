#pragma once

#include <QString>

#include <optional>

namespace ortivue {

class Workstation;

// The patient another program (the practice-management system) proposes: line 1 the chart
// number, line 2 the name. The file is theirs; this program only reads it.
struct ProposedPatient {
    QString chartNo;
    QString name;
};

// Where the hand-off file is: the key "HandOff/ChartNoFile" of ini/capture.ini in the data
// folder, else "Capture_chtno.txt" in the data folder.
QString handOffFilePath(const Workstation& workstation);

// Reads the proposal. The text is UTF-8, or code page 949 when it is not valid UTF-8.
// Nothing when the file is missing, undecodable, or either line is empty.
std::optional<ProposedPatient> readHandOffFile(const QString& path);

} // namespace ortivue
