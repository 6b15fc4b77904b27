#pragma once

#include <QString>

namespace ortivue {

// Error numbers of the picture layer. They keep the numbering of the image control the
// workstation has always reported, so a number the user reads out to support means the
// same thing as before.
namespace PictureError {
inline constexpr int None = 0;
inline constexpr int FileNotFound = 53;
inline constexpr int GeneralFailure = 20000;
inline constexpr int NotEnoughMemory = 20001;
inline constexpr int InvalidBitmapHandle = 20002;
inline constexpr int ErrorWritingFile = 20005;
inline constexpr int ErrorReadingFile = 20007;
inline constexpr int InvalidFilename = 20008;
inline constexpr int InvalidFileFormat = 20009;
inline constexpr int InvalidWidthHeight = 20011;
inline constexpr int SubTypeNotSupported = 20012;
inline constexpr int NotAbleToOpenFile = 20014;
inline constexpr int UnknownCompression = 20015;
} // namespace PictureError

// The text shown to the user for an error number; an empty text for a number the table
// does not know.
QString DecodeError(int number);

} // namespace ortivue
