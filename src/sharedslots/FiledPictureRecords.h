#pragma once

#include "history/ShownRecipes.h"
#include "platform/db/DbSharedReads.h"
#include "platform/picture/PictureOverlay.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace ortivue {

class Picture;
class Workstation;

// What the register holds for pictures opened from files, asked once for a whole load while
// its files are still being read: the file check (a file changed since it was filed is told
// of), recipes and originals, measurements. Each picture then takes its own as it arrives.
class FiledPictureRecords {
public:
    FiledPictureRecords(Workstation& workstation, const QStringList& paths);

    // Gives `picture`, of `path`, its recipe, original and measurements.
    void giveTo(const QString& path, Picture& picture) const;
    // Tells of damaged recipes, once every picture has its own.
    void tellDamaged() const;

private:
    Workstation& workstation_;
    ShownRecipes::Found recipes_;
    QHash<QString, PictureOverlay> overlays_;
};

// One connection for every read-only question a window's load asks the register, from here
// to the end of the caller's scope.
DbSharedReads sharedRegisterReads(Workstation& workstation);

} // namespace ortivue
