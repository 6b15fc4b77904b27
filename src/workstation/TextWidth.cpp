/*
 * Measures and cuts text in CP949 bytes. The first width lookup builds, once, a bit table of the
 * BMP code points that iconv writes in two bytes. forEachChar() walks a string by code point,
 * joining surrogate pairs. Str_ByteLen sums the widths, Str_LeftByte takes a leading part, and
 * Str_Cut combines both to fit a column.
 */
#include "workstation/TextWidth.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace ortivue {

namespace {

// Which BMP code points CP949 writes in two bytes, asked once of the C library's
// own code page table rather than guessed from Unicode ranges.
class Cp949Table {
public:
    // Each non-ASCII BMP code point outside the surrogate range is converted on its own. If iconv
    // cannot open CP949, the table stays clear and every character counts as one byte.
    Cp949Table()
    {
        iconv_t cd = iconv_open("CP949", "UTF-32LE");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            // The code point as four bytes of UTF-32LE; the upper two are zero inside the BMP.
            char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), 0, 0};
            char out[8];
            char* inPtr = in;
            char* outPtr = out;
            size_t inLeft = sizeof in;
            size_t outLeft = sizeof out;
            // The conversion state is reset before each character, so a failed conversion does not
            // carry into the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Only an output of exactly two bytes sets the bit; unmapped characters stay at width
            // 1.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && sizeof out - outLeft == 2)
                doubleByte_[cp >> 3] |= uint8_t(1u << (cp & 7));
        }
        iconv_close(cd);
    }
    // One bit per code point, at byte cp / 8 and bit cp % 8; code points above the BMP answer
    // false.
    bool isDoubleByte(char32_t cp) const { return cp < 0x10000 && (doubleByte_[cp >> 3] >> (cp & 7)) & 1u; }

private:
    std::array<uint8_t, 0x10000 / 8> doubleByte_{};
};

const Cp949Table& cp949Table()
{
    // A function-local static is built on first use, and C++ makes that one-time initialisation
    // thread-safe.
    static const Cp949Table table;
    return table;
}

// Walks `text` by characters (a surrogate pair is one character).
template <typename Visit> void forEachChar(const QString& text, Visit visit)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t cp = text.at(i).unicode();
        qsizetype len = 1;
        // An unpaired surrogate is visited on its own, with length 1.
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            len = 2;
        }
        if (!visit(cp, i, len))
            return;
        i += len;
    }
}

} // namespace

int cp949CharWidth(char32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    return cp949Table().isDoubleByte(codePoint) ? 2 : 1;
}

int Str_ByteLen(const QString& text)
{
    int bytes = 0;
    forEachChar(text, [&](char32_t cp, qsizetype, qsizetype) {
        bytes += cp949CharWidth(cp);
        return true;
    });
    return bytes;
}

QString Str_LeftByte(const QString& text, int width)
{
    int bytes = 0;
    int chars = 0;
    qsizetype end = 0;
    forEachChar(text, [&](char32_t cp, qsizetype at, qsizetype len) {
        // The check comes before a character is added, so the last one taken can push the total
        // past width. With width 3, "가나" takes 가 (2 bytes, below 3) and then 나, giving 4.
        if (chars >= width || bytes >= width)
            return false;
        bytes += cp949CharWidth(cp);
        ++chars;
        end = at + len;
        return true;
    });
    return text.left(end);
}

QString Str_Cut(const QString& text, int width)
{
    const QString trimmed = text.trimmed();
    const int bytes = Str_ByteLen(trimmed);
    // A blank text becomes one space.
    if (bytes == 0)
        return QStringLiteral(" ");
    if (bytes <= width)
        return trimmed;
    const QString taken = Str_LeftByte(trimmed, width);
    // On an overrun the text is taken again with width - 1. With width 3, "가나다" first gives "가나"
    // (4 bytes), and the retry stops after 가.
    if (Str_ByteLen(taken) > width)
        return Str_LeftByte(trimmed, width - 1);
    // The cut can end on a space, hence the second trim.
    return taken.trimmed();
}

} // namespace ortivue
