#pragma once

#include <QList>
#include <QString>

namespace ortivue {

struct ScannerInfo {
    QString name; // what SANE opens, "test:0"
    QString vendor;
    QString model;
    QString type;
};

// The process's one use of SANE: sane_init when made, sane_exit when gone. Only one may
// live at a time; a second one stays closed. SANE_CONFIG_DIR and the like must be set
// before the first session is made.
class SaneSession {
public:
    SaneSession();
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    bool isOpen() const { return open_; }
    // Scanners found now; local devices only, network scanners are left out for speed.
    QList<ScannerInfo> scanners(bool includeNetwork = false) const;

private:
    bool open_ = false;
};

// The scanner to use: the preferred one when it is attached, else the first; empty when none.
QString chooseScanner(const QList<ScannerInfo>& scanners, const QString& preferred);

} // namespace ortivue
