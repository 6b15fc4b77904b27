#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace ortivue {

// The adjusted look of filed pictures, for sending it beside the untouched originals as a
// derived series. Made by the layer that keeps the recipes.
class AdjustedRendering {
public:
    virtual ~AdjustedRendering() = default;
    // A stable text of the adjustment in force for each of `paths`, by path; pictures shown
    // as filed are left out.
    virtual QHash<QString, QString> adjustments(const QStringList& paths) = 0;
    // The picture of `path` as it is shown adjusted, from its full pixels, as a baseline JPEG
    // stream; empty with a Korean `error` when it cannot be made.
    virtual QByteArray render(const QString& path, QString& error) = 0;
};

} // namespace ortivue
