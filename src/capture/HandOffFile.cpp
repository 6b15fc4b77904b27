/*
 * Finds and reads a small text file in which another program names a patient. handOffFilePath
 * takes the path from an ini key, or falls back to a fixed file in the data folder.
 * readHandOffFile decodes the bytes as UTF-8, or as CP949 when they are not valid UTF-8, and takes
 * the first two lines as chart number and name. Neither function keeps state.
 */
#include "capture/HandOffFile.h"

#include "workstation/Workstation.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>

#include <iconv.h>

namespace ortivue {

namespace {

// A hand-off file is a few bytes; anything larger is not one.
constexpr qint64 kMaxHandOffBytes = 4096;

std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    // Any invalid byte sequence sets hasError, which sends the caller on to the CP949 attempt.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeCp949(const QByteArray& bytes)
{
    iconv_t converter = iconv_open("UTF-8", "CP949");
    if (converter == iconv_t(-1))
        return std::nullopt;
    QByteArray in = bytes;
    // Each input byte yields at most three UTF-8 bytes, so 10 input bytes get 34 bytes of room.
    QByteArray out(bytes.size() * 3 + 4, '\0');
    char* inPointer = in.data();
    size_t inLeft = size_t(in.size());
    char* outPointer = out.data();
    size_t outLeft = size_t(out.size());
    const size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    // Input left unconverted counts as failure, as does an error.
    if (result == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

} // namespace

QString handOffFilePath(const Workstation& workstation)
{
    const QSettings settings(workstation.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
    const QString configured = settings.value(QStringLiteral("HandOff/ChartNoFile")).toString().trimmed();
    return configured.isEmpty() ? workstation.dataFile(QStringLiteral("Capture_chtno.txt")) : configured;
}

std::optional<ProposedPatient> readHandOffFile(const QString& path)
{
    QFile file(path);
    // Too large a file is refused before anything is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxHandOffBytes)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A UTF-8 byte-order mark is stripped so it cannot end up in the chart number.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    std::optional<QString> text = decodeUtf8(bytes);
    if (!text)
        text = decodeCp949(bytes);
    if (!text)
        return std::nullopt;
    // Splitting on \n alone still suits CRLF files, because trimmed() drops the \r:
    // "1234\r\nKim\r\n" gives "1234" and "Kim".
    const QStringList lines = text->split(u'\n');
    if (lines.size() < 2)
        return std::nullopt;
    ProposedPatient patient{lines.at(0).trimmed(), lines.at(1).trimmed()};
    if (patient.chartNo.isEmpty() || patient.name.isEmpty())
        return std::nullopt;
    return patient;
}

} // namespace ortivue
