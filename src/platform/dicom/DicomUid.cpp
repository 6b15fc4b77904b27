/*
 * Checks a configured UID root and makes new UIDs under it with DCMTK's generator, which appends
 * the unique part.
 */
#include "platform/dicom/DicomUid.h"

#include <dcmtk/dcmdata/dcuid.h>

#include <QStringList>

namespace ortivue {

namespace {
// DCMTK appends about 24 characters; a UID holds at most 64.
constexpr int kMaxRootLength = 36;
} // namespace

// An empty root is accepted, because newDicomUid then falls back to DCMTK's root. "1.2.0" passes;
// "1.02", "1..2" and "1.2." fail.
QString dicomUidRootProblem(const QString& root)
{
    if (root.isEmpty())
        return {};
    if (root.size() > kMaxRootLength)
        return QStringLiteral("UID 루트가 너무 깁니다 (%1자까지).").arg(kMaxRootLength);
    const QStringList parts = root.split(u'.');
    for (const QString& part : parts) {
        bool digits = !part.isEmpty();
        for (QChar c : part)
            digits = digits && c >= u'0' && c <= u'9';
        if (!digits || (part.size() > 1 && part.startsWith(u'0')))
            return QStringLiteral("UID 루트는 점으로 나뉜 숫자여야 합니다: %1").arg(root);
    }
    return {};
}

QString newDicomUid(const QString& root)
{
    // DCMTK writes the UID into this buffer and returns it.
    char uid[100];
    const QByteArray prefix = root.isEmpty() ? QByteArray(SITE_INSTANCE_UID_ROOT) : root.toLatin1();
    return QString::fromLatin1(dcmGenerateUniqueIdentifier(uid, prefix.constData()));
}

} // namespace ortivue
