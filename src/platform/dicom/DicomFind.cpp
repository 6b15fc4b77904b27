/*
 * Runs one C-FIND query against an archive and hands each match to a callback, and reads element
 * text from datasets. The query checks the archive's settings, opens a watched association
 * offering the two little-endian transfer syntaxes and sends the request under the archive's
 * answer limit. It then walks the answers: pending ones go to the callback, and the last status
 * decides success.
 */
#include "platform/dicom/DicomFind.h"

#include "platform/dicom/DicomAnswerWatch.h"
#include "platform/dicom/WatchedScu.h"

#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcuid.h>

namespace ortivue {

QString dicomText(DcmItem& item, const DcmTagKey& tag)
{
    OFString text;
    if (item.findAndGetOFStringArray(tag, text).bad())
        return {};
    return QString::fromUtf8(text.c_str()).trimmed();
}

bool runDicomFind(const DicomArchive& archive, const char* informationModel, DcmDataset& query,
                  const std::function<void(DcmDataset&)>& take, const QString& what, QString& error)
{
    if (const QString problem = archive.problem(); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    DicomAnswerWatch watch;
    WatchedScu scu(archive, watch);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    scu.addPresentationContext(informationModel, syntaxes);
    if (!scu.connect(error))
        return false;
    const T_ASC_PresentationContextID context = scu.findAnyPresentationContextID(informationModel, "");
    if (context == 0) {
        error = QStringLiteral("아카이브 %1이(가) %2를 받지 않습니다.").arg(archive.text(), what);
        scu.end(true);
        return false;
    }
    OFList<QRResponse*> answers;
    OFCondition asked;
    // The archive's limit goes to timedOut in milliseconds, so 10 seconds becomes 10000.
    const bool silent =
        scu.timedOut(archive.timeoutSeconds * 1000, asked, [&] { return scu.sendFINDRequest(context, &query, &answers); });
    Uint16 lastStatus = 0;
    // Every answer is deleted here whatever its status. Datasets already handed to take stay
    // handed even when a check below then fails.
    for (QRResponse* answer : answers) {
        lastStatus = answer->m_status;
        // FF00 and FF01 are pending matches; the last answer carries the query's own status.
        if (answer->m_dataset && (answer->m_status == 0xFF00 || answer->m_status == 0xFF01)) {
            // Archives answer in their own character set (Korean often in ISO 2022 IR 149).
            answer->m_dataset->convertToUTF8();
            take(*answer->m_dataset);
        }
        delete answer;
    }
    if (silent) {
        error = scu.noAnswer();
        return false;
    }
    if (asked.bad()) {
        error = QStringLiteral("%1 중 연결이 끊겼습니다: %2").arg(what, WatchedScu::conditionText(asked));
        scu.end(false);
        return false;
    }
    scu.end(true);
    // A final status other than 0000 is reported as four upper-case hex digits, e.g. 0xA700 as
    // A700.
    if (lastStatus != 0) {
        error = QStringLiteral("아카이브가 %1를 거절했습니다 (상태 %2).")
                    .arg(what, QStringLiteral("%1").arg(lastStatus, 4, 16, QLatin1Char('0')).toUpper());
        return false;
    }
    return true;
}

} // namespace ortivue
