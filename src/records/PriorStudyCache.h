#pragma once

#include "platform/dicom/DicomStudyQuery.h"
#include "platform/dicom/DicomStudyRetrieve.h"

#include <QString>
#include <QStringList>

namespace ortivue {

class Workstation;

// Studies fetched from the clinic's archive for comparison, kept under the data folder in
// "cache/studies/<chart number>/<study UID>/". Nothing here is filed by itself: a fetched
// picture becomes a record only when the user files it like any other.
class PriorStudyCache {
public:
    explicit PriorStudyCache(QString root);
    static QString rootOf(const Workstation& workstation);

    // The study's objects: from the cache when it was fetched whole before, else fetched
    // now. False with a message in Korean, and nothing kept, when it did not come whole.
    bool fetch(const DicomArchive& archive, const QString& chartNo, const QString& studyUid, QStringList& files,
               QString& error, const StudyRetrieval& how = {}) const;
    // The cached study's folder; empty when the chart number or the UID cannot name one.
    QString studyFolder(const QString& chartNo, const QString& studyUid) const;

private:
    QString root_;
};

} // namespace ortivue
