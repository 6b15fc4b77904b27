#include "capture/ImportSlotIntake.h"

#include "capture/CaptureSlots.h"
#include "capture/DicomSlotImport.h"
#include "platform/dicom/DicomPictureReader.h"
#include "platform/files/RegularFile.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"
#include "workstation/Workstation.h"

#include <QFileInfo>

namespace ortivue {

namespace {

// The window's values a worker needs, taken on the window thread before it starts.
struct ImportPlaces {
    qint64 limit = 0;
    QSize slotSize;
    QString pictureFolder;
    QString currentChartNo;
};

// What a worker made of one file: the picture, or why it cannot go in. A DICOM file is read
// as "DICOM 열기" reads one, with its full depth, kept original and teeth.
struct ReadImport {
    QString fault;
    Picture picture;
    bool dicom = false;
    DicomSlotRead dicomRead;
};

ReadImport readImport(const QString& path, const ImportPlaces& places)
{
    const qint64 limit = places.limit;
    ReadImport read;
    QByteArray bytes;
    // Opened without following a link that replaced the file since it was looked at.
    read.fault = readRegularFile(path, limit, bytes);
    if (!read.fault.isEmpty())
        return read;

    if (looksLikeDicomFile(bytes.left(132))) {
        read.dicom = true;
        read.dicomRead = readDicomForSlot(path, bytes, limit, places.pictureFolder, places.currentChartNo);
        read.fault = read.dicomRead.fault;
        if (read.fault.isEmpty() && places.slotSize.isValid())
            read.dicomRead.picture.viewImage(places.slotSize);
        return read;
    }

    const int error = loadPictureBytes(std::move(bytes), QFileInfo(path).fileName(), read.picture, limit);
    if (error != 0) {
        const QString text = DecodeError(error);
        read.fault = QStringLiteral("그림으로 읽을 수 없는 파일입니다 (JPEG, PNG, BMP, DICOM만 받습니다). 오류 %1%2")
                         .arg(error)
                         .arg(text.isEmpty() ? QString() : QStringLiteral(": ") + text);
        return read;
    }
    // The slot's view is kept with the picture: its holder shows it without decoding.
    if (places.slotSize.isValid())
        read.picture.viewImage(places.slotSize);
    return read;
}

ImportDecision decide(Workstation& workstation, CaptureSlots& captureSlots, const ReadImport& read)
{
    // The slots may have filled while the file was read.
    if (captureSlots.firstFreeCaptureSlot() == 0)
        return {};
    if (!read.fault.isEmpty())
        return {ImportDecision::Kind::Reject, read.fault, {}};
    if (read.dicom) {
        const DicomPatient& patient = read.dicomRead.patient;
        if (!dicomPatientAgreed(workstation, patient))
            return {ImportDecision::Kind::Reject,
                    QStringLiteral("다른 환자(%1 %2)의 DICOM 파일이라 넣지 않았습니다.").arg(patient.id, patient.name),
                    {}};
        return {ImportDecision::Kind::Take, {}, [&workstation, &captureSlots, dicomRead = read.dicomRead] {
                    placeAgreedDicom(workstation, captureSlots, dicomRead);
                }};
    }
    return {ImportDecision::Kind::Take, {}, [&captureSlots, picture = read.picture] {
                captureSlots.storeScan(picture, false);
            }};
}

} // namespace

ImportRead readSlotImport(Workstation& workstation, CaptureSlots& captureSlots, const QString& path, QSize slotSize)
{
    if (captureSlots.firstFreeCaptureSlot() == 0)
        return {};
    // Only plain values go to the worker; the workstation and the slots are touched only by
    // the decision, back on the window thread.
    const ImportPlaces places{workstation.pictureMemoryLimit(), slotSize, workstation.Setup(40),
                              workstation.capture.Cur_ChtNo};
    return [&workstation, &captureSlots, path, places]() -> ImportDecide {
        const ReadImport read = readImport(path, places);
        return [&workstation, &captureSlots, read] { return decide(workstation, captureSlots, read); };
    };
}

} // namespace ortivue
