#include "capture/DicomSlotImport.h"

#include "capture/CaptureSlots.h"
#include "history/PictureOriginals.h"
#include "platform/ask/Asker.h"
#include "platform/dicom/DicomGreySamples.h"
#include "platform/dicom/DicomPictureReader.h"
#include "platform/dicom/DicomToothCodes.h"
#include "platform/picture/Picture.h"
#include "workstation/Workstation.h"

namespace ortivue {

namespace {
const QString kTitle = QStringLiteral("DICOM 열기");

// The teeth the file names go with its picture; codes that name no tooth are passed over,
// and the user is told which, once.
void takeTeeth(Workstation& workstation, int slot, const QString& path)
{
    QList<int> teeth;
    QStringList unknown;
    if (!DicomToothCodes::readTeethOfFile(path, teeth, unknown))
        return;
    workstation.capture.teeth[slot] = teeth;
    if (!unknown.isEmpty())
        workstation.asker().tell(
            QStringLiteral("그림은 넣었으나 알 수 없는 해부 부위 코드는 무시하였습니다:\n%1").arg(unknown.join(u'\n')),
            kTitle, AskIcon::Information);
}

// An X-ray of more than 8 bits keeps its samples with the slot's picture, so a window is
// taken on its full depth, and its file is kept beside the pictures for when it is filed.
// Without them the picture still goes in, shown from its 8 bits.
void keepDeepOriginal(Workstation& workstation, const QString& path, Picture& picture)
{
    QImage grey16;
    QString error;
    if (!readDicomGreySamples(path, workstation.pictureMemoryLimit(), grey16, error) || grey16.size() != picture.size())
        return;
    QString sha256;
    QString problem;
    if (!PictureOriginals::keep(workstation.Setup(40), path, sha256, problem))
        sha256.clear();
    picture.setDeepOriginal(grey16, sha256);
}

} // namespace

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

int importDicomIntoSlot(Workstation& workstation, CaptureSlots& captureSlots, const QString& path)
{
    Asker& asker = workstation.asker();
    if (captureSlots.firstFreeCaptureSlot() == 0) {
        asker.tell(QStringLiteral("빈 켑쳐 칸이 없습니다. 그림을 저장하거나 지운 뒤 다시 여세요."), kTitle,
                   AskIcon::Information);
        return 0;
    }
    QImage image;
    DicomPatient patient;
    QString error;
    if (readDicomPicture(path, workstation.pictureMemoryLimit(), image, patient, error) != DicomReadResult::Read) {
        asker.tell(error, kTitle, AskIcon::Critical);
        return 0;
    }
    if (!dicomPatientAgreed(workstation, patient))
        return 0;
    Picture picture(image);
    picture.setBitsPerPixel(image.depth() == 8 ? 8 : 24);
    keepDeepOriginal(workstation, path, picture);
    const int slot = captureSlots.storeScan(picture, false);
    if (slot > 0)
        takeTeeth(workstation, slot, path);
    return slot;
}

} // namespace ortivue
