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

// What a worker made of one file: the picture, or why it cannot go in.
struct ReadImport {
    QString fault;
    Picture picture;
    bool dicom = false;
    DicomPatient patient;
};

ReadImport readImport(const QString& path, qint64 limit, QSize slotSize)
{
    ReadImport read;
    QByteArray bytes;
    // Opened without following a link that replaced the file since it was looked at.
    read.fault = readRegularFile(path, limit, bytes);
    if (!read.fault.isEmpty())
        return read;

    if (looksLikeDicomFile(bytes.left(132))) {
        read.dicom = true;
        QImage image;
        if (readDicomPicture(path, limit, image, read.patient, read.fault) != DicomReadResult::Read)
            return read;
        read.fault.clear();
        read.picture = Picture(image);
        read.picture.setBitsPerPixel(image.depth() == 8 ? 8 : 24);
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
    if (slotSize.isValid())
        read.picture.viewImage(slotSize);
    return read;
}

ImportDecision decide(Workstation& workstation, CaptureSlots& captureSlots, const ReadImport& read)
{
    // The slots may have filled while the file was read.
    if (captureSlots.firstFreeCaptureSlot() == 0)
        return {};
    if (!read.fault.isEmpty())
        return {ImportDecision::Kind::Reject, read.fault, {}};
    if (read.dicom && !dicomPatientAgreed(workstation, read.patient))
        return {ImportDecision::Kind::Reject,
                QStringLiteral("다른 환자(%1 %2)의 DICOM 파일이라 넣지 않았습니다.").arg(read.patient.id, read.patient.name),
                {}};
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
    const qint64 limit = workstation.pictureMemoryLimit();
    return [&workstation, &captureSlots, path, limit, slotSize]() -> ImportDecide {
        const ReadImport read = readImport(path, limit, slotSize);
        return [&workstation, &captureSlots, read] { return decide(workstation, captureSlots, read); };
    };
}

} // namespace ortivue
