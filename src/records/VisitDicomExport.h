#pragma once

#include "platform/dicom/DicomObject.h"
#include "records/DicomInstanceRegister.h"
#include "records/VisitRegister.h"

#include <QList>
#include <QString>

#include <functional>

namespace ortivue {

class AdjustedRendering;
class DbEngine;
class DicomDestination;

// Where the export reads from and what it names the pictures under.
struct DicomExportPlaces {
    QString registerLocation;
    QString personLocation;
    QString pictureFolder;
    QString uidRoot; // empty: DCMTK's root
    QString institution;
    // Also send each adjusted picture's look as a derived series beside its original.
    bool sendAdjusted = false;
};

struct DicomPictureOutcome {
    VisitPicture picture;
    QString error; // empty when the picture reached the destination
    bool sent() const { return error.isEmpty(); }
};

struct DicomExportReport {
    QList<DicomPictureOutcome> pictures;

    int sentCount() const;
    bool complete() const { return !pictures.isEmpty() && sentCount() == pictures.size(); }
    QList<VisitPicture> failedPictures() const;
    // One line per failed picture: "<file>: <reason>".
    QStringList failureLines() const;
};

// Told after each sending which of a visit's pictures reached `destination` (an archive when
// `toArchive`, else a folder), so that each can be recorded. Returns a Korean problem when
// that could not be done, else an empty text.
using DicomSentRecorder = std::function<QString(const QString& chartNo, const DicomExportReport& report,
                                                const QString& destination, bool toArchive)>;

// Exports filed pictures of a visit as DICOM objects, one study per visit: the JPEG bytes as
// filed, the patient from the patient table, UIDs kept in the register.
class VisitDicomExport {
public:
    // Called after each picture with the count done; returning false stops before the next.
    using Progress = std::function<bool(int done, int total)>;

    VisitDicomExport(DbEngine& engine, DicomExportPlaces places);

    // The filed pictures of a visit, by picture number.
    bool visitPictures(const QString& chartNo, const QString& ymd, QList<VisitPicture>& pictures, QString& error);

    // Where the adjusted looks come from when the places ask for them; none: originals only.
    void setAdjustedRendering(AdjustedRendering* rendering) { adjusted_ = rendering; }

    // Every picture gets its own outcome; a picture that fails does not stop the others. An
    // adjusted picture's derived object counts with it: the picture is sent when both are.
    DicomExportReport exportPictures(const QString& chartNo, const QString& ymd, const QList<VisitPicture>& pictures,
                                     DicomDestination& destination, const Progress& progress = {});

    // A cheap fingerprint of a file's content: its size and a digest of its head and tail.
    static QString fileFingerprint(const QString& path);

private:
    QString patientName(const QString& chartNo);
    void sendDerived(const QString& path, DicomPictureFields fields, const DicomInstanceUids& ids,
                     const QString& adjustment, DicomDestination& destination, QString& error);

    DbEngine& engine_;
    DicomExportPlaces places_;
    AdjustedRendering* adjusted_ = nullptr;
};

} // namespace ortivue
