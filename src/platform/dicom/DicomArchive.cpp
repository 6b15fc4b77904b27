/*
 * Checks an archive's settings and reads an archive from text of the form AE@HOST:PORT.
 */
#include "platform/dicom/DicomArchive.h"

namespace ortivue {

namespace {

bool validAeTitle(const QString& title)
{
    if (title.trimmed().isEmpty() || title.size() > 16)
        return false;
    for (QChar c : title) {
        // AE titles take printable ASCII only, without the backslash, which separates values in
        // DICOM.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == u'\\')
            return false;
    }
    return true;
}

} // namespace

QString DicomArchive::problem() const
{
    if (!validAeTitle(calledAeTitle))
        return QStringLiteral("아카이브 AE 타이틀이 올바르지 않습니다: %1").arg(calledAeTitle);
    if (!validAeTitle(callingAeTitle))
        return QStringLiteral("이 컴퓨터의 AE 타이틀이 올바르지 않습니다: %1").arg(callingAeTitle);
    if (host.trimmed().isEmpty())
        return QStringLiteral("아카이브 주소가 없습니다.");
    if (port < 1 || port > 65535)
        return QStringLiteral("아카이브 포트가 올바르지 않습니다: %1").arg(port);
    return {};
}

bool parseDicomArchive(const QString& text, DicomArchive& archive)
{
    const qsizetype at = text.indexOf(u'@');
    const qsizetype colon = text.lastIndexOf(u':');
    if (at <= 0 || colon <= at + 1)
        return false;
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok)
        return false;
    archive.calledAeTitle = text.left(at);
    archive.host = text.mid(at + 1, colon - at - 1);
    archive.port = port;
    return archive.problem().isEmpty();
}

} // namespace ortivue
