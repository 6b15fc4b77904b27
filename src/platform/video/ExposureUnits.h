#pragma once

namespace ortivue {

// Exposure in physical units is a power of two in seconds (-5 stands for 1/32 s); cameras
// count exposure time in ticks of 100 microseconds. These convert between the two.
int exposureTicksFromLog2Seconds(int log2Seconds);
int exposureLog2SecondsFromTicks(int ticks);

} // namespace ortivue
