#pragma once

#include "platform/picture/Picture.h"
#include "platform/scan/SaneSession.h"

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <functional>

namespace ortivue {

// A scanner option by its SANE name ("mode", "resolution") and the value to give it.
// Options the scanner does not have, or that are inactive, are passed over.
struct ScanOption {
    QByteArray name;
    QVariant value;
};

struct ScanResult {
    int error = 0; // 0, or a number of the picture error table
    Picture picture;
};

// Told the share done, 0 to 100 (-1 while the length is unknown); answering false cancels.
using ScanProgress = std::function<bool(int percent)>;

// Acquires one page from a scanner of the session: 0 and the picture, or an error number
// and no picture (no scanner 20082, cancelled 20090, out of memory 20081, other 20080).
ScanResult acquireScan(const SaneSession& session, const QString& scannerName,
                       const QList<ScanOption>& options = {}, const ScanProgress& progress = {});

} // namespace ortivue
