// The SANE functions the scanner code calls, loaded from libsane the first time a scan or
// a scanner list needs them. Without the library every call answers as SANE does when no
// scanner can be reached.
#include "platform/ondemand/OnDemandLibrary.h"

#include <sane/sane.h>

namespace {

// Looks up one libsane function by name through onDemandFunction with the library key "sane" and
// 1. A null answer means it cannot be had, and each wrapper below checks for it.
template <typename Function> Function sane(const char* name)
{
    return ortivue::onDemandFunction<Function>("sane", 1, name);
}

} // namespace

extern "C" {

SANE_Status sane_init(SANE_Int* version, SANE_Auth_Callback authorize)
{
    // The pointer is kept in a function-local static, so each function is looked up once, on its
    // first call. Without the library sane_init fails, so SaneSession stays closed and its scanner
    // list is empty.
    static const auto real = sane<decltype(&sane_init)>("sane_init");
    return real ? real(version, authorize) : SANE_STATUS_UNSUPPORTED;
}

void sane_exit()
{
    static const auto real = sane<decltype(&sane_exit)>("sane_exit");
    // The calls that answer nothing simply do nothing when the library is missing.
    if (real)
        real();
}

SANE_Status sane_get_devices(const SANE_Device*** devices, SANE_Bool localOnly)
{
    static const auto real = sane<decltype(&sane_get_devices)>("sane_get_devices");
    return real ? real(devices, localOnly) : SANE_STATUS_UNSUPPORTED;
}

SANE_Status sane_open(SANE_String_Const name, SANE_Handle* handle)
{
    static const auto real = sane<decltype(&sane_open)>("sane_open");
    return real ? real(name, handle) : SANE_STATUS_UNSUPPORTED;
}

void sane_close(SANE_Handle handle)
{
    static const auto real = sane<decltype(&sane_close)>("sane_close");
    if (real)
        real(handle);
}

const SANE_Option_Descriptor* sane_get_option_descriptor(SANE_Handle handle, SANE_Int option)
{
    static const auto real = sane<decltype(&sane_get_option_descriptor)>("sane_get_option_descriptor");
    // A null descriptor ends setOption's walk over the options at once, as if the scanner had
    // none.
    return real ? real(handle, option) : nullptr;
}

SANE_Status sane_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info)
{
    static const auto real = sane<decltype(&sane_control_option)>("sane_control_option");
    return real ? real(handle, option, action, value, info) : SANE_STATUS_UNSUPPORTED;
}

SANE_Status sane_get_parameters(SANE_Handle handle, SANE_Parameters* parameters)
{
    static const auto real = sane<decltype(&sane_get_parameters)>("sane_get_parameters");
    return real ? real(handle, parameters) : SANE_STATUS_UNSUPPORTED;
}

SANE_Status sane_start(SANE_Handle handle)
{
    static const auto real = sane<decltype(&sane_start)>("sane_start");
    return real ? real(handle) : SANE_STATUS_UNSUPPORTED;
}

SANE_Status sane_read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length)
{
    static const auto real = sane<decltype(&sane_read)>("sane_read");
    // The length is left as the caller set it. The unsupported status makes readFrame return an
    // error before the length is used.
    return real ? real(handle, data, maxLength, length) : SANE_STATUS_UNSUPPORTED;
}

void sane_cancel(SANE_Handle handle)
{
    static const auto real = sane<decltype(&sane_cancel)>("sane_cancel");
    if (real)
        real(handle);
}

} // extern "C"
