/*
 * Checks whether a chart number can go into picture file names and the register's code column, and
 * builds a visit's picture name from its date and number.
 */
#include "capture/FilingRules.h"

#include "workstation/RegisterColumns.h"
#include "workstation/TextWidth.h"
#include "records/PictureFileName.h"

#include <cmath>

namespace ortivue {

namespace {
}

QString chartNoFilingProblem(const QString& chartNo)
{
    // A trailing point would put ".." into the file name before the picture name.
    const QString problem =
        chartNo.endsWith(u'.') ? QStringLiteral("끝의 '.'") : fileComponentProblem(chartNo);
    if (!problem.isEmpty())
        return QStringLiteral("챠트번호 '%1'에는 파일 이름에 쓸 수 없는 %2이(가) 들어 있어 저장하지 않았습니다.")
            .arg(chartNo, problem);
    // The length is counted in bytes by Str_ByteLen, not in characters, against
    // kRegisterCodeWidth.
    if (Str_ByteLen(chartNo) > kRegisterCodeWidth)
        return QStringLiteral("챠트번호 '%1'이(가) %2바이트보다 길어 저장하지 않았습니다.").arg(chartNo).arg(kRegisterCodeWidth);
    return {};
}

QString filedPictureName(const QString& ymd, int number)
{
    // There is no padding: number 3 gives ymd followed by "3", number 12 gives ymd followed by
    // "12".
    return ymd + QString::number(number);
}

} // namespace ortivue
