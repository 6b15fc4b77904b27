#pragma once

#include "platform/picture/ViewRecipe.h"
#include "records/AdjustedRendering.h"

#include <QHash>

namespace ortivue {

class Workstation;

// Filed pictures through their recipes in force, from their full pixels (an X-ray from its
// kept deep original), for the derived series a DICOM export sends beside the originals.
class RecipeRendering : public AdjustedRendering {
public:
    explicit RecipeRendering(Workstation& workstation);

    QHash<QString, QString> adjustments(const QStringList& paths) override;
    QByteArray render(const QString& path, QString& error) override;

private:
    Workstation& workstation_;
    QHash<QString, ViewRecipe> recipes_;
};

} // namespace ortivue
