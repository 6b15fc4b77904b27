/*
 * Maps a SANE status to a picture error number; any status other than good, cancelled or no memory
 * becomes the general failure.
 */
#include "platform/scan/ScanError.h"

#include <sane/sane.h>

namespace ortivue {

int scanErrorFromSaneStatus(int status)
{
    switch (status) {
    case SANE_STATUS_GOOD:
        return kScanOk;
    case SANE_STATUS_CANCELLED:
        return kScanCancelled;
    case SANE_STATUS_NO_MEM:
        return kScanOutOfMemory;
    default:
        return kScanFailure;
    }
}

} // namespace ortivue
