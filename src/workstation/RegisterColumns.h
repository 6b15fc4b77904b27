#pragma once

namespace ortivue {

// Byte widths of the picture register's text columns: values are cut or refused against
// these before they are written, so a row never holds less than the user was told.
inline constexpr int kRegisterKeyWidth = 35;  // key
inline constexpr int kRegisterCodeWidth = 15; // code (chart number or title)

} // namespace ortivue
