#pragma once

#include <QLibrary>
#include <QString>

namespace ortivue {

// A function of a system library that is loaded the first time one of its functions is
// called, not when the program starts: the scanner, printer, PostgreSQL and video
// libraries bring dozens of libraries of their own, and a window that uses none of them
// should not wait for the dynamic loader to map and relocate them all. Null when the
// library or the function cannot be had; the caller answers as the library would for a
// missing device or service.
//
// `Function` is the type of the library's own declaration (decltype(&name)), so a
// signature that differs from the library's header does not compile.
template <typename Function> Function onDemandFunction(const char* library, int soVersion, const char* name)
{
    // Qt keeps the library loaded once resolved, and finds the same handle again.
    return reinterpret_cast<Function>(QLibrary::resolve(QString::fromLatin1(library), soVersion, name));
}

} // namespace ortivue
