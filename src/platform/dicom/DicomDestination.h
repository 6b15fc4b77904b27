#pragma once

#include <QString>

namespace ortivue {

class DicomObject;

// Where exported objects go: a folder with a DICOMDIR, or an archive by C-STORE. A failed
// `put` concerns that object alone; the others may still go.
class DicomDestination {
public:
    virtual ~DicomDestination() = default;
    // A readable name of the destination for messages.
    virtual QString name() const = 0;
    virtual bool begin(QString& error) = 0;
    virtual bool put(DicomObject& object, QString& error) = 0;
    // Completes the destination (the folder's DICOMDIR, the archive's association).
    virtual bool finish(QString& error) = 0;
};

} // namespace ortivue
