#pragma once

#include <QString>

namespace ortivue {

// Clinic databases size their text columns in bytes of the Korean ANSI code page
// (CP949): a Hangul syllable takes two bytes there. These helpers measure and cut
// texts in those bytes so a stored text never splits a double-byte character.

// Bytes the character takes in CP949: 2 when the code page encodes it in two bytes,
// else 1 (a character the code page lacks is written as one replacement byte).
int cp949CharWidth(char32_t codePoint);

int Str_ByteLen(const QString& text);
// The leading characters of `text` while the byte count so far is below `width`;
// may end one byte past `width` when its last character is double-byte.
QString Str_LeftByte(const QString& text, int width);
// `text` trimmed and fitted into `width` bytes without splitting a double-byte
// character; an empty result becomes one blank, as the clinic tables expect.
QString Str_Cut(const QString& text, int width);

} // namespace ortivue
