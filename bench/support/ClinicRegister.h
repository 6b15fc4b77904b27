#pragma once

#include <QString>

namespace ortivue {
class DbEngine;
}

namespace ortivue::bench {

// Creates an empty register at `registerLocation` and the setup database "setup.mdb" in
// `dataFolder` naming it and `pictureFolder` (made here), as a clinic's first start leaves
// them. False when either database cannot be made.
bool makeClinicRegister(DbEngine& engine, const QString& dataFolder, const QString& registerLocation,
                        const QString& pictureFolder);

} // namespace ortivue::bench
