#include "history/FileContent.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace ortivue {

FileContent contentOfFile(const QString& path)
{
    FileContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return content;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return content;
    content.sha256 = QString::fromLatin1(hash.result().toHex());
    content.size = file.size();
    content.written = QFileInfo(path).lastModified().toUTC();
    return content;
}

QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString utcText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString utcNow()
{
    return utcText(QDateTime::currentDateTimeUtc());
}

} // namespace ortivue
