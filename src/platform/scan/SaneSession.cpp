/*
 * Wraps the process's SANE initialisation. A process-wide flag lets only the first live session
 * call sane_init, and a failed init gives the flag back. Only an opened session calls sane_exit
 * and frees the flag, so a closed session does nothing when destroyed.
 */
#include "platform/scan/SaneSession.h"

#include <atomic>
#include <sane/sane.h>

namespace ortivue {

namespace {
// SANE allows one initialisation per process at a time; this only guards against a second.
std::atomic<bool> sessionTaken = false;
} // namespace

SaneSession::SaneSession()
{
    if (sessionTaken.exchange(true))
        return;
    SANE_Int version = 0;
    open_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    if (!open_)
        sessionTaken = false;
}

SaneSession::~SaneSession()
{
    if (!open_)
        return;
    sane_exit();
    sessionTaken = false;
}

QList<ScannerInfo> SaneSession::scanners(bool includeNetwork) const
{
    QList<ScannerInfo> list;
    if (!open_)
        return list;
    const SANE_Device** devices = nullptr;
    // SANE's flag asks for local devices only, so includeNetwork is passed inverted. The device
    // list belongs to SANE, and its strings are copied out.
    if (sane_get_devices(&devices, includeNetwork ? SANE_FALSE : SANE_TRUE) != SANE_STATUS_GOOD || !devices)
        return list;
    for (int i = 0; devices[i]; ++i) {
        const SANE_Device* d = devices[i];
        list << ScannerInfo{QString::fromLocal8Bit(d->name), QString::fromLocal8Bit(d->vendor),
                            QString::fromLocal8Bit(d->model), QString::fromLocal8Bit(d->type)};
    }
    return list;
}

QString chooseScanner(const QList<ScannerInfo>& scanners, const QString& preferred)
{
    for (const auto& s : scanners)
        if (s.name == preferred)
            return s.name;
    return scanners.isEmpty() ? QString() : scanners.first().name;
}

} // namespace ortivue
