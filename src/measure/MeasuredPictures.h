#pragma once

#include "measure/MeasureRecords.h"
#include "platform/picture/Picture.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace ortivue {

class Workstation;
struct LoadedPicture;

// Which filed picture a file is: its register key and patient.
struct MeasuredPicture {
    QString key;
    QString chartNo;
};

namespace MeasuredPictures {

// The marks a picture shows for `measures`: points moved from pixel centres onto the picture's
// continuous coordinates, each with its caption; `draft` (the measurement being drawn) last.
PictureOverlay overlayOf(const MeasuredPicture& owner, const PictureMeasures& measures, int selected = -1,
                         const Measurement* draft = nullptr);

// The filed pictures the files of the picture folder are, by path; other files are left out.
QHash<QString, MeasuredPicture> picturesOf(Workstation& workstation, const QStringList& paths);

// Reads one picture's measurements; false with a Korean `problem`.
bool load(Workstation& workstation, const QString& key, PictureMeasures& measures, QString& problem);
// Saves them with their audit lines; false with a Korean `problem` and nothing changed.
bool save(Workstation& workstation, const MeasuredPicture& owner, const PictureMeasures& measures, QString& problem);

// The marks of the filed pictures among `paths`, by path, for pictures loaded elsewhere.
QHash<QString, PictureOverlay> overlaysFor(Workstation& workstation, const QStringList& paths);
// The marks in force now for pictures that carry a register key (`pictures` by their
// overlay's key), by key: after another window changed them.
QHash<QString, PictureOverlay> overlaysOfKeys(Workstation& workstation, const QList<Picture>& pictures);
// Gives each picture of a filed file its measurements to show (and the key to change them by).
// A register that cannot be read shows the pictures without.
void attach(Workstation& workstation, const QStringList& paths, QList<LoadedPicture>& loaded);
void attach(Workstation& workstation, const QStringList& paths, QList<Picture>& pictures);

} // namespace MeasuredPictures

} // namespace ortivue
