#pragma once

#include "platform/dicom/DicomPictureReader.h"
#include "platform/picture/Picture.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ortivue {

class CaptureSlots;
class Workstation;

// What a DICOM file gives a capture slot. It is read wholly off the window thread (parsing,
// decoding, the full-depth samples, the teeth), so that placing it costs the window little.
struct DicomSlotRead {
    QString fault; // why the file cannot go in, in Korean; the rest is empty then
    DicomPatient patient;
    // The 8-bit picture; an X-ray of more than 8 bits also holds its samples and, once kept,
    // its original's hash.
    Picture picture;
    // The file's bytes while the original still waits to be kept: only for another patient's
    // file, which is kept once the user agreed to take it.
    QByteArray unkeptOriginal;
    bool teethRead = false;
    QList<int> teeth;
    QStringList unknownCodes;
};

// Reads the DICOM file at `path` whose bytes are `bytes` for a capture slot. The original of
// a deep X-ray is kept in `pictureFolder` at once when its patient is `currentChartNo` (or no
// patient is current): no question will stand between it and the slot.
DicomSlotRead readDicomForSlot(const QString& path, const QByteArray& bytes, qint64 memoryLimit,
                               const QString& pictureFolder, const QString& currentChartNo);

// Asks whether a DICOM file of another patient than the capture window's may go in; true at
// once when the patient is the same or no patient is current.
bool dicomPatientAgreed(Workstation& workstation, const DicomPatient& patient);

// Puts a read DICOM file whose patient is agreed into the first free capture slot, with its
// kept original and its teeth; tooth codes that name no tooth are told once. Returns the
// slot, or 0 when every slot is full.
int placeAgreedDicom(Workstation& workstation, CaptureSlots& captureSlots, DicomSlotRead read);

// Opens a DICOM file from a sensor or another clinic into the first free capture slot; it is
// filed later as JPEG like any picture. A file whose patient is not the capture window's
// patient is told first and goes in only when the user agrees. Every failure is told.
// Returns the slot, or 0 when nothing was put in.
int importDicomIntoSlot(Workstation& workstation, CaptureSlots& captureSlots, const QString& path);

} // namespace ortivue
