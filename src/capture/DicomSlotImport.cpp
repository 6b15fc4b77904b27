#include "capture/DicomSlotImport.h"

#include "capture/CaptureSlots.h"
#include "history/PictureOriginals.h"
#include "platform/ask/Asker.h"
#include "platform/dicom/DicomGreySamples.h"
#include "platform/dicom/DicomToothCodes.h"
#include "platform/files/RegularFile.h"
#include "workstation/Workstation.h"

namespace ortivue {

namespace {
const QString kTitle = QStringLiteral("DICOM 열기");

// Without a kept original the picture still goes in, windowed from its samples until filed.
void keepOriginal(const QString& pictureFolder, const QByteArray& bytes, Picture& picture)
{
    QString sha256;
    QString problem;
    if (PictureOriginals::keep(pictureFolder, bytes, sha256, problem))
        picture.setDeepOriginal(picture.deepOriginal(), sha256);
}

} // namespace

DicomSlotRead readDicomForSlot(const QString& path, const QByteArray& bytes, qint64 memoryLimit,
                               const QString& pictureFolder, const QString& currentChartNo)
{
    DicomSlotRead read;
    QImage image;
    if (readDicomPicture(path, memoryLimit, image, read.patient, read.fault) != DicomReadResult::Read)
        return read;
    read.fault.clear();
    read.picture = Picture(image);
    read.picture.setBitsPerPixel(image.depth() == 8 ? 8 : 24);

    // An X-ray of more than 8 bits keeps its samples with the slot's picture, so a window is
    // taken on its full depth, and its file is kept beside the pictures for when it is filed.
    QImage grey16;
    QString greyError;
    if (readDicomGreySamples(path, memoryLimit, grey16, greyError) && grey16.size() == read.picture.size()) {
        read.picture.setDeepOriginal(grey16);
        const QString current = currentChartNo.trimmed();
        if (current.isEmpty() || read.patient.id == current)
            keepOriginal(pictureFolder, bytes, read.picture);
        else
            read.unkeptOriginal = bytes;
    }
    read.teethRead = DicomToothCodes::readTeethOfFile(path, read.teeth, read.unknownCodes);
    return read;
}

bool dicomPatientAgreed(Workstation& workstation, const DicomPatient& patient)
{
    const QString current = workstation.capture.Cur_ChtNo.trimmed();
    if (current.isEmpty() || patient.id == current)
        return true;
    const QString text = QStringLiteral("DICOM 파일의 환자가 현재 환자와 다릅니다.\n\n"
                                        "파일: %1 %2\n현재: %3 %4\n\n그래도 넣을까요?")
                             .arg(patient.id, patient.name, current, workstation.capture.Cur_Name.trimmed());
    return workstation.asker().askYesNo(text, kTitle, AskIcon::Warning, AskAnswer::No);
}

int placeAgreedDicom(Workstation& workstation, CaptureSlots& captureSlots, DicomSlotRead read)
{
    if (!read.unkeptOriginal.isEmpty())
        keepOriginal(workstation.Setup(40), read.unkeptOriginal, read.picture);
    const int slot = captureSlots.storeScan(read.picture, false);
    if (slot <= 0 || !read.teethRead)
        return slot;
    // The teeth the file names go with its picture; codes that name no tooth are passed over.
    workstation.capture.teeth[slot] = read.teeth;
    if (!read.unknownCodes.isEmpty())
        workstation.asker().tell(
            QStringLiteral("그림은 넣었으나 알 수 없는 해부 부위 코드는 무시하였습니다:\n%1")
                .arg(read.unknownCodes.join(u'\n')),
            kTitle, AskIcon::Information);
    return slot;
}

int importDicomIntoSlot(Workstation& workstation, CaptureSlots& captureSlots, const QString& path)
{
    Asker& asker = workstation.asker();
    if (captureSlots.firstFreeCaptureSlot() == 0) {
        asker.tell(QStringLiteral("빈 켑쳐 칸이 없습니다. 그림을 저장하거나 지운 뒤 다시 여세요."), kTitle,
                   AskIcon::Information);
        return 0;
    }
    const qint64 limit = workstation.pictureMemoryLimit();
    QByteArray bytes;
    // A link the user picked himself is followed; a FIFO or device is still not read.
    QString fault = readRegularFile(path, limit, bytes, LastLink::Followed);
    DicomSlotRead read;
    if (fault.isEmpty()) {
        read = readDicomForSlot(path, bytes, limit, workstation.Setup(40), workstation.capture.Cur_ChtNo);
        fault = read.fault;
    } else {
        fault = QStringLiteral("'%1': %2").arg(path, fault);
    }
    if (!fault.isEmpty()) {
        asker.tell(fault, kTitle, AskIcon::Critical);
        return 0;
    }
    if (!dicomPatientAgreed(workstation, read.patient))
        return 0;
    return placeAgreedDicom(workstation, captureSlots, std::move(read));
}

} // namespace ortivue
