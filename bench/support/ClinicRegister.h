#pragma once

#include <QString>
#include <QStringList>

namespace ortivue {
class DbEngine;
class Workstation;
}

namespace ortivue::bench {

// Creates an empty register at `registerLocation` and the setup database "setup.mdb" in
// `dataFolder` naming it and `pictureFolder` (made here), as a clinic's first start leaves
// them. False when either database cannot be made.
bool makeClinicRegister(DbEngine& engine, const QString& dataFolder, const QString& registerLocation,
                        const QString& pictureFolder);

// Files `paths` (written already) in the register of `workstation` as the pictures 1, 2, ...
// of `chartNo`'s visit on `ymd`, with the records a clinic's pictures carry: every second one
// measured, every third one's teeth tagged, every fifth one with a recipe. The file names must
// be those the register gives such pictures (chart number, a dot, then the picture's name).
bool fileClinicPictures(Workstation& workstation, const QString& registerLocation, const QString& chartNo,
                        const QString& ymd, const QStringList& paths);

} // namespace ortivue::bench
