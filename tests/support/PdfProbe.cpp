/*
 * Runs poppler's command-line tools on a PDF and parses their standard output. The helper run
 * yields output only for a clean exit within 60 seconds; anything else gives empty text and an
 * optional false flag, which the counting methods turn into -1.
 */
#include "support/PdfProbe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace ortivue::test {

namespace {

QString run(const QString& tool, const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(tool, arguments);
    const bool finished = process.waitForFinished(60000);
    const bool good = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // The flag is optional; text() passes none and relies on empty output.
    if (ok)
        *ok = good;
    return good ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

// Rows of `pdfimages -list` after its two heading lines.
QStringList imageRows(const QString& pdf, bool* ok)
{
    QStringList rows = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, ok)
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Empty lines are dropped before the two headings are skipped, so an image-free PDF gives an
    // empty list.
    return rows.mid(2);
}

} // namespace

QString PdfProbe::text(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

int PdfProbe::imageCount(const QString& pdf)
{
    bool ok = false;
    const QStringList rows = imageRows(pdf, &ok);
    return ok ? int(rows.size()) : -1;
}

int PdfProbe::pageCount(const QString& pdf)
{
    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf}, &ok);
    // Reads the "Pages:" line. A missing line or a failed tool gives -1.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return ok && m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfProbe::firstImageSize(const QString& pdf)
{
    bool ok = false;
    const QStringList rows = imageRows(pdf, &ok);
    if (!ok || rows.isEmpty())
        return {};
    // page num type width height ...
    const QStringList fields = rows.first().simplified().split(QLatin1Char(' '));
    return fields.size() > 4 ? fields.at(3) + QLatin1Char('x') + fields.at(4) : QString();
}

QImage PdfProbe::firstImage(const QString& pdf, const QString& folder)
{
    const QString prefix = folder + QStringLiteral("/pdf-image");
    bool ok = false;
    // Extraction is limited to page 1, and the first image written is named prefix-000.png. A PDF
    // whose first page has no image gives a null image.
    run(QStringLiteral("pdfimages"),
        {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
         pdf, prefix},
        &ok);
    return ok ? QImage(prefix + QStringLiteral("-000.png")) : QImage();
}

} // namespace ortivue::test
