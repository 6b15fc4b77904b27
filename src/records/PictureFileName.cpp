/*
 * Turns register rows into picture file names and checks names before they are joined to the
 * picture folder. pictureFilePath gives a path only for names that pass fileComponentProblem.
 */
#include "records/PictureFileName.h"

#include <QDir>

namespace ortivue {

QString pictureFileName(int tn3, const QString& code, const QString& picnm, int picno)
{
    const QString name = picnm.trimmed();
    // Example: tn3 9 with code " 123" and picnm "A01 " gives "123.A01"; tn3 8 with picnm "X" and
    // picno 7 gives "X.007".
    if (tn3 == 9)
        return code.trimmed() + u'.' + name;
    if (tn3 == 8)
        return name + u'.' + QStringLiteral("%1").arg(picno, 3, 10, QLatin1Char('0'));
    if (name.startsWith(u'B'))
        return name + QStringLiteral(".bmp");
    return name + QStringLiteral(".jpg");
}

QString fileComponentProblem(const QString& component)
{
    if (component.isEmpty())
        return QStringLiteral("빈 이름");
    // Any name containing "..", even "a..b", is refused.
    if (component == u"." || component.contains(QStringLiteral("..")))
        return QStringLiteral("'..'");
    // Besides the separators, the characters that Windows shares refuse: picture folders are
    // often such a share, read by the clinic's other programs.
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : component) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("제어 문자");
        if (refused.contains(c))
            return QStringLiteral("'%1'").arg(c);
    }
    return {};
}

QString pictureFilePath(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || !isSafeFileComponent(fileName))
        return {};
    return QDir(folder).filePath(fileName);
}

} // namespace ortivue
