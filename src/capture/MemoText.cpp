/*
 * Converts memo line breaks between CRLF for storage and LF for the text box.
 */
#include "capture/MemoText.h"

#include <QRegularExpression>

namespace ortivue {

namespace {

QString withLineBreak(const QString& text, const QString& lineBreak)
{
    // \r\n is listed before \r, so a CRLF pair becomes one break, not two.
    static const QRegularExpression anyBreak(QStringLiteral("\r\n|\r|\n|\u2029|\u2028"));
    QString result = text;
    return result.replace(anyBreak, lineBreak);
}

} // namespace

QString memoForRegister(const QString& typed)
{
    return withLineBreak(typed, QStringLiteral("\r\n"));
}

QString memoForTextBox(const QString& stored)
{
    return withLineBreak(stored, QStringLiteral("\n"));
}

} // namespace ortivue
