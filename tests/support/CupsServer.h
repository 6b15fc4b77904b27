#pragma once

#include "support/TempFolder.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ortivue::test {

// A private CUPS scheduler for one test: its own configuration, spool and log folders,
// listening on a free loopback port, stopped when the object goes. Nothing of the
// machine's own printing setup is read or changed. Its PDF queues use Debian's cups-pdf
// driver, which writes each printed job into the printing user's ~/PDF folder.
class CupsServer {
public:
    CupsServer();
    ~CupsServer();

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    // "127.0.0.1:<port>", the value for CUPS_SERVER.
    QString address() const;

    // Queue administration through lpadmin and cupsdisable; empty when done, else why not.
    QString addPdfQueue(const QString& name);
    QString stopQueue(const QString& name);
    QString removeQueue(const QString& name);

    // The files cups-pdf wrote for jobs titled `title` (it names them after the title).
    static QStringList printedFiles(const QString& title);
    // Removes them again, and the ~/PDF folder too when it holds nothing else.
    static void removePrinted(const QString& title);

private:
    QString run(const QString& program, const QStringList& arguments);

    TempFolder folder_;
    QProcess process_;
    int port_ = 0;
    QString error_;
};

// Why a private scheduler with a PDF queue cannot run here, or empty: cupsd, the client
// tools or the cups-pdf driver missing, or no root rights (cups-pdf writes as the
// printing user and needs them).
QString cupsServerUnavailable();

} // namespace ortivue::test
