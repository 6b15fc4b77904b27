#pragma once

#include <QString>

namespace ortivue {

// Where the workstation keeps its files: the --data-dir option, else ORTIVUE_HOME,
// else the user's data folder.
QString chooseDataFolder(const QString& optionValue);

// Makes the folder when missing and checks that files can be written in it.
// Answers an empty text when it can be used, else the reason.
QString prepareDataFolder(const QString& path);

} // namespace ortivue
