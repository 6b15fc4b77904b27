#pragma once

namespace ortivue {

// Acquisition results in the numbers of the picture error table, so that a scan failure
// reads the same as any other picture error.
inline constexpr int kScanOk = 0;
inline constexpr int kScanFailure = 20080;      // "Twain failure due to unknown causes"
inline constexpr int kScanOutOfMemory = 20081;  // "Twain not enough memory to perform operation"
inline constexpr int kScanNoDataSource = 20082; // "Twain no Data Source"
inline constexpr int kScanCancelled = 20090;    // "Twain operation was cancelled"

// The number for a SANE status (SANE_STATUS_...); 0 for success.
int scanErrorFromSaneStatus(int status);

} // namespace ortivue
