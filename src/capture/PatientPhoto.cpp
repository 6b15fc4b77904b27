/*
 * Works out where a chart number's patient photo lives and writes it through the picture history,
 * turning each failure into a message the user reads.
 */
#include "capture/PatientPhoto.h"

#include "capture/FilingRules.h"
#include "history/PictureHistory.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"
#include "records/PictureFileName.h"

namespace ortivue {

QString PatientPhoto::path(const QString& pictureFolder, const QString& chartNo, QString& problem)
{
    // A chart number refused for filing stops here, before any path is built.
    problem = chartNoFilingProblem(chartNo);
    if (!problem.isEmpty())
        return {};
    // For chart number 1234 the photo is the folder's file 1234.000.
    const QString file = pictureFilePath(pictureFolder, chartNo + QStringLiteral(".000"));
    if (file.isEmpty())
        problem = QStringLiteral("그림 폴더가 설정되어 있지 않아 환자사진을 저장하지 않았습니다.");
    return file;
}

QString PatientPhoto::write(const Picture& picture, PictureHistory& history, const QString& chartNo)
{
    QString problem;
    const QString file = path(history.pictureFolder(), chartNo, problem);
    if (file.isEmpty())
        return problem;
    // error stays 0 unless replaceFile sets it; only then are the decoder's text, its number and
    // the file shown, otherwise replaceFile's own problem is passed on.
    int error = 0;
    const AuditEntry entry{{}, chartNo, {}, {}, {}, QStringLiteral("patient photo")};
    const bool written = history.replaceFile(
        file, [&picture](const QString& target) { return savePictureJpeg(picture, target, kQualityFactor); }, entry,
        problem, error);
    if (!written && error != 0)
        return QStringLiteral("환자사진을 저장하지 못하였습니다.\n%1 (%2)\n%3")
            .arg(DecodeError(error))
            .arg(error)
            .arg(file);
    return problem;
}

} // namespace ortivue
