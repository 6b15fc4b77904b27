// The CUPS functions of the print queue code, loaded from libcups the first time a queue is
// asked about or printed to: a start that prints nothing never loads libcups and the
// encryption, Kerberos and Avahi libraries behind it. Without the library the scheduler
// cannot be reached: connections fail, lookups find nothing, and the last error says why.
#include "platform/ondemand/OnDemandLibrary.h"

#include <cups/cups.h>

namespace {

// Looks up one libcups function by name through onDemandFunction with the library key "cups" and
// 2. The answer is the typed pointer, or null when the library or the symbol cannot be had, and
// every wrapper below checks it before calling.
template <typename Function> Function cups(const char* name)
{
    return ortivue::onDemandFunction<Function>("cups", 2, name);
}

// This is what cupsServer answers without the library. The unreachable message built from the
// server name then names the library that could not be loaded, where a host would otherwise be.
constexpr const char* kNoLibrary = "libcups.so.2";

} // namespace

extern "C" {

// Each wrapper keeps its pointer in a function-local static, so the lookup runs once, on that
// function's first call. A null answer is kept too, so a missing library is not looked for again
// by that function. Defining the cups.h functions with C linkage lets the print code call them by
// their usual names.
const char* cupsServer()
{
    static const auto real = cups<decltype(&cupsServer)>("cupsServer");
    return real ? real() : kNoLibrary;
}

int ippPort()
{
    static const auto real = cups<decltype(&ippPort)>("ippPort");
    // Without the library the standard IPP port is answered. No connection is ever made with it,
    // since httpConnect2 below then fails.
    return real ? real() : 631;
}

http_encryption_t cupsEncryption()
{
    static const auto real = cups<decltype(&cupsEncryption)>("cupsEncryption");
    return real ? real() : HTTP_ENCRYPTION_IF_REQUESTED;
}

const char* cupsUser()
{
    static const auto real = cups<decltype(&cupsUser)>("cupsUser");
    return real ? real() : "";
}

http_t* httpConnect2(const char* host, int port, http_addrlist_t* addresses, int family, http_encryption_t encryption,
                     int blocking, int msec, int* cancel)
{
    static const auto real = cups<decltype(&httpConnect2)>("httpConnect2");
    // A null connection is how CupsQueue::connect and CupsQueue::names see an unreachable
    // scheduler. Without the library, connect reports the scheduler unreachable and names answers
    // an empty list.
    return real ? real(host, port, addresses, family, encryption, blocking, msec, cancel) : nullptr;
}

void httpSetTimeout(http_t* http, double timeout, http_timeout_cb_t callback, void* data)
{
    static const auto real = cups<decltype(&httpSetTimeout)>("httpSetTimeout");
    if (real)
        real(http, timeout, callback, data);
}

void httpClose(http_t* http)
{
    static const auto real = cups<decltype(&httpClose)>("httpClose");
    if (real)
        real(http);
}

http_uri_status_t httpAssembleURI(http_uri_coding_t encoding, char* uri, int length, const char* scheme,
                                  const char* user, const char* host, int port, const char* resource)
{
    static const auto real = cups<decltype(&httpAssembleURI)>("httpAssembleURI");
    return real ? real(encoding, uri, length, scheme, user, host, port, resource) : HTTP_URI_STATUS_BAD_ARGUMENTS;
}

ipp_status_t cupsLastError()
{
    static const auto real = cups<decltype(&cupsLastError)>("cupsLastError");
    // Service unavailable is the status that refusal and progress turn into the unreachable
    // message.
    return real ? real() : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

const char* cupsLastErrorString()
{
    static const auto real = cups<decltype(&cupsLastErrorString)>("cupsLastErrorString");
    // This is the text that sendPdf's failure message carries when the library is missing.
    return real ? real() : "libcups.so.2 cannot be loaded";
}

cups_dest_t* cupsGetNamedDest(http_t* http, const char* name, const char* instance)
{
    static const auto real = cups<decltype(&cupsGetNamedDest)>("cupsGetNamedDest");
    return real ? real(http, name, instance) : nullptr;
}

int cupsGetDests2(http_t* http, cups_dest_t** dests)
{
    static const auto real = cups<decltype(&cupsGetDests2)>("cupsGetDests2");
    // Without the library the list is set to null and counted as zero. A caller's loop over the
    // destinations then does nothing, and cupsFreeDests receives zero and null.
    if (!real) {
        *dests = nullptr;
        return 0;
    }
    return real(http, dests);
}

void cupsFreeDests(int count, cups_dest_t* dests)
{
    static const auto real = cups<decltype(&cupsFreeDests)>("cupsFreeDests");
    // The releasing wrappers do nothing without the library, since nothing they would free was
    // made.
    if (real)
        real(count, dests);
}

const char* cupsGetOption(const char* name, int count, cups_option_t* options)
{
    static const auto real = cups<decltype(&cupsGetOption)>("cupsGetOption");
    return real ? real(name, count, options) : nullptr;
}

int cupsAddIntegerOption(const char* name, int value, int count, cups_option_t** options)
{
    static const auto real = cups<decltype(&cupsAddIntegerOption)>("cupsAddIntegerOption");
    // Answering the count unchanged leaves the caller's option list as it was, so no copies option
    // is added.
    return real ? real(name, value, count, options) : count;
}

void cupsFreeOptions(int count, cups_option_t* options)
{
    static const auto real = cups<decltype(&cupsFreeOptions)>("cupsFreeOptions");
    if (real)
        real(count, options);
}

cups_dinfo_t* cupsCopyDestInfo(http_t* http, cups_dest_t* dest)
{
    static const auto real = cups<decltype(&cupsCopyDestInfo)>("cupsCopyDestInfo");
    return real ? real(http, dest) : nullptr;
}

void cupsFreeDestInfo(cups_dinfo_t* info)
{
    static const auto real = cups<decltype(&cupsFreeDestInfo)>("cupsFreeDestInfo");
    if (real)
        real(info);
}

ipp_status_t cupsCreateDestJob(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int* job, const char* title,
                               int count, cups_option_t* options)
{
    static const auto real = cups<decltype(&cupsCreateDestJob)>("cupsCreateDestJob");
    // These error statuses sit above IPP_STATUS_OK_EVENTS_COMPLETE, which sendPdf treats as a
    // failed job. The HTTP_STATUS_ERROR answers of the next two differ from HTTP_STATUS_CONTINUE,
    // which it also treats as failure.
    return real ? real(http, dest, info, job, title, count, options) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

http_status_t cupsStartDestDocument(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int job, const char* name,
                                    const char* format, int count, cups_option_t* options, int last)
{
    static const auto real = cups<decltype(&cupsStartDestDocument)>("cupsStartDestDocument");
    return real ? real(http, dest, info, job, name, format, count, options, last) : HTTP_STATUS_ERROR;
}

http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length)
{
    static const auto real = cups<decltype(&cupsWriteRequestData)>("cupsWriteRequestData");
    return real ? real(http, buffer, length) : HTTP_STATUS_ERROR;
}

ipp_status_t cupsFinishDestDocument(http_t* http, cups_dest_t* dest, cups_dinfo_t* info)
{
    static const auto real = cups<decltype(&cupsFinishDestDocument)>("cupsFinishDestDocument");
    return real ? real(http, dest, info) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

ipp_status_t cupsCancelDestJob(http_t* http, cups_dest_t* dest, int job)
{
    static const auto real = cups<decltype(&cupsCancelDestJob)>("cupsCancelDestJob");
    return real ? real(http, dest, job) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource)
{
    // Without the library no request was ever made (ippNewRequest answered null).
    static const auto real = cups<decltype(&cupsDoRequest)>("cupsDoRequest");
    return real ? real(http, request, resource) : nullptr;
}

ipp_t* ippNewRequest(ipp_op_t operation)
{
    static const auto real = cups<decltype(&ippNewRequest)>("ippNewRequest");
    // A null request makes the ippAdd calls and cupsDoRequest answer null too. progress then reads
    // the service-unavailable status as an unreachable scheduler.
    return real ? real(operation) : nullptr;
}

void ippDelete(ipp_t* ipp)
{
    static const auto real = cups<decltype(&ippDelete)>("ippDelete");
    if (real)
        real(ipp);
}

ipp_attribute_t* ippAddString(ipp_t* ipp, ipp_tag_t group, ipp_tag_t tag, const char* name, const char* language,
                              const char* value)
{
    static const auto real = cups<decltype(&ippAddString)>("ippAddString");
    return real ? real(ipp, group, tag, name, language, value) : nullptr;
}

ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group, ipp_tag_t tag, const char* name, int count,
                               const char* language, const char* const* values)
{
    static const auto real = cups<decltype(&ippAddStrings)>("ippAddStrings");
    return real ? real(ipp, group, tag, name, count, language, values) : nullptr;
}

ipp_attribute_t* ippFindAttribute(ipp_t* ipp, const char* name, ipp_tag_t tag)
{
    static const auto real = cups<decltype(&ippFindAttribute)>("ippFindAttribute");
    return real ? real(ipp, name, tag) : nullptr;
}

int ippGetCount(ipp_attribute_t* attribute)
{
    static const auto real = cups<decltype(&ippGetCount)>("ippGetCount");
    // Zero elements, so a loop over an attribute's values runs no times.
    return real ? real(attribute) : 0;
}

int ippGetInteger(ipp_attribute_t* attribute, int element)
{
    static const auto real = cups<decltype(&ippGetInteger)>("ippGetInteger");
    return real ? real(attribute, element) : 0;
}

const char* ippGetString(ipp_attribute_t* attribute, int element, const char** language)
{
    static const auto real = cups<decltype(&ippGetString)>("ippGetString");
    return real ? real(attribute, element, language) : nullptr;
}

} // extern "C"
