#pragma once

#include "platform/dicom/DicomDestination.h"

#include <QString>

namespace ortivue {

// Writes objects as files of a DICOM file set: DICOM/<study>/<instance> under the folder,
// names made from the UIDs (so an object written again replaces its own file), and a
// DICOMDIR that lists every object of the set, rebuilt on finish.
class DicomFolderWriter : public DicomDestination {
public:
    explicit DicomFolderWriter(QString folder);

    QString name() const override { return folder_; }
    bool begin(QString& error) override;
    bool put(DicomObject& object, QString& error) override;
    bool finish(QString& error) override;

    // The file name (relative to the folder) an object with these UIDs is written to.
    static QString relativeFileName(const QString& studyUid, const QString& sopUid);

private:
    QString folder_;
};

} // namespace ortivue
