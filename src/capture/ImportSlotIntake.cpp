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

ImportDecision refused(QString why)
{
    return {ImportDecision::Kind::Reject, std::move(why), {}};
}

ImportDecision taking(CaptureSlots& captureSlots, Picture picture)
{
    return {ImportDecision::Kind::Take, {}, [&captureSlots, picture] { captureSlots.storeScan(picture, false); }};
}

} // namespace

ImportDecision decideSlotImport(Workstation& workstation, CaptureSlots& captureSlots, const QString& path)
{
    if (captureSlots.firstFreeCaptureSlot() == 0)
        return {};
    const qint64 limit = workstation.pictureMemoryLimit();
    QByteArray bytes;
    // Opened without following a link that replaced the file since it was looked at.
    const QString fault = readRegularFile(path, limit, bytes);
    if (!fault.isEmpty())
        return refused(fault);

    if (looksLikeDicomFile(bytes.left(132))) {
        QImage image;
        DicomPatient patient;
        QString error;
        if (readDicomPicture(path, limit, image, patient, error) != DicomReadResult::Read)
            return refused(error);
        if (!dicomPatientAgreed(workstation, patient))
            return refused(
                QStringLiteral("다른 환자(%1 %2)의 DICOM 파일이라 넣지 않았습니다.").arg(patient.id, patient.name));
        Picture picture(image);
        picture.setBitsPerPixel(image.depth() == 8 ? 8 : 24);
        return taking(captureSlots, picture);
    }

    Picture picture;
    const int error = loadPictureBytes(bytes, QFileInfo(path).fileName(), picture, limit);
    if (error != 0) {
        const QString text = DecodeError(error);
        return refused(QStringLiteral("그림으로 읽을 수 없는 파일입니다 (JPEG, PNG, BMP, DICOM만 받습니다). 오류 %1%2")
                           .arg(error)
                           .arg(text.isEmpty() ? QString() : QStringLiteral(": ") + text));
    }
    return taking(captureSlots, picture);
}

} // namespace ortivue
