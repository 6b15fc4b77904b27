/*
 * Runs the library setup inside std::call_once, so concurrent first callers wait for a single run
 * and every later call returns at once.
 */
#include "platform/dicom/DicomLibrary.h"

#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include <mutex>

namespace ortivue {

void prepareDicomLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OFLog::configure(OFLogger::WARN_LOG_LEVEL);
        DJDecoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
    });
}

} // namespace ortivue
