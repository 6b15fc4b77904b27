/*
 * Runs a throwaway cupsd for one test. The constructor checks for the needed programs and root
 * rights, writes cups-files.conf and cupsd.conf with every folder inside a TempFolder, starts
 * cupsd and waits until its loopback port answers. Queue methods run the CUPS admin tools against
 * that port through run(). printedFiles and removePrinted work on the folder where cups-pdf writes
 * its output. The destructor stops the scheduler, first with a terminate and then by force.
 */
#include "support/CupsServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortivue::test {

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* kPdfBackend = "/usr/lib/cups/backend/cups-pdf";

// Gets an unused loopback port by listening on port 0. The probe closes on return so cupsd can
// take the port; returns 0 when listening fails.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    // True only when the file opens and every UTF-8 byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

QString printedFolder()
{
    // Home comes from the password entry of the real user, falling back to Qt's home path when
    // there is no entry.
    const passwd* user = getpwuid(getuid());
    const QString home = user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath();
    return QDir(home).filePath(QStringLiteral("PDF"));
}

} // namespace

QString cupsServerUnavailable()
{
    // Reports only the first missing file.
    for (const char* needed : {kCupsd, kPdfDriver, kPdfBackend, "/usr/sbin/lpadmin", "/usr/sbin/cupsdisable"}) {
        if (!QFileInfo::exists(QString::fromLatin1(needed)))
            return QStringLiteral("%1 is missing (Debian packages cups-daemon, cups-client, printer-driver-cups-pdf)")
                .arg(QString::fromLatin1(needed));
    }
    if (geteuid() != 0)
        return QStringLiteral("the cups-pdf driver prints only for a scheduler started as root");
    return {};
}

CupsServer::CupsServer()
{
    error_ = cupsServerUnavailable();
    if (!error_.isEmpty())
        return;
    // The scheduler runs its filters as the lp account, which must reach the spool.
    ::chmod(QFile::encodeName(folder_.path()).constData(), 0755);
    const QDir root(folder_.path());
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"})
        root.mkpath(QString::fromLatin1(sub));
    port_ = freePort();
    // Every path cupsd writes to lies inside the temporary folder, so the machine's own spool and
    // logs are not used.
    const QString files = QStringLiteral("ServerRoot %1\n"
                                         "RequestRoot %1/spool\n"
                                         "TempDir %1/spool/tmp\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/state\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\n"
                                         "Printcap %1/printcap\n")
                              .arg(folder_.path());
    // Loopback only, no browsing, no authentication: a scheduler for this test alone.
    const QString conf = QStringLiteral("Listen 127.0.0.1:%1\n"
                                        "LogLevel info\n"
                                        "Browsing No\n"
                                        "WebInterface No\n"
                                        "DefaultAuthType None\n"
                                        "<Location />\n  Order allow,deny\n  Allow from all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow from all\n"
                                        "  </Limit>\n</Policy>\n")
                             .arg(port_);
    const QString filesPath = root.filePath(QStringLiteral("cups-files.conf"));
    const QString confPath = root.filePath(QStringLiteral("cupsd.conf"));
    if (!writeText(filesPath, files) || !writeText(confPath, conf)) {
        error_ = QStringLiteral("cannot write the scheduler's configuration");
        return;
    }
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(root.filePath(QStringLiteral("log/cupsd.out")));
    // -f keeps cupsd in the foreground so the QProcess owns it and can stop it. -c and -s name the
    // files written above.
    process_.start(QString::fromLatin1(kCupsd), {QStringLiteral("-f"), QStringLiteral("-c"), confPath,
                                                 QStringLiteral("-s"), filesPath});
    if (!process_.waitForStarted(10000)) {
        error_ = QStringLiteral("cupsd did not start: %1").arg(process_.errorString());
        return;
    }
    const QDeadlineTimer deadline(30000);
    // Tries a connection each round (200 ms to connect, up to 100 ms wait) for up to 30 seconds
    // and returns on the first success. The loop also ends when cupsd exits.
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port_));
        if (probe.waitForConnected(200))
            return;
        process_.waitForFinished(100); // returns early only if the scheduler died
    }
    QFile log(root.filePath(QStringLiteral("log/error_log")));
    log.open(QIODevice::ReadOnly);
    // The last 2000 bytes of the error log go into the reason.
    error_ = QStringLiteral("cupsd does not answer on port %1:\n%2").arg(port_).arg(QString::fromUtf8(log.readAll().right(2000)));
}

CupsServer::~CupsServer()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first with 15 seconds to finish, then kills the process and waits 5 more.
    process_.terminate();
    if (!process_.waitForFinished(15000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString CupsServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QString CupsServer::run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // "-h address" points each tool at this scheduler rather than the machine's default one.
    tool.start(program, QStringList{QStringLiteral("-h"), address()} + arguments);
    // A timeout, crash or nonzero exit gives a message with the command and its merged output;
    // success gives an empty string.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3")
            .arg(program, arguments.join(QLatin1Char(' ')), QString::fromUtf8(tool.readAll()));
    return {};
}

QString CupsServer::addPdfQueue(const QString& name)
{
    // cups-pdf takes PostScript: of the converters from PDF, only cairo's keeps the text
    // of the printed file readable (with the others a reader finds glyphs, not words).
    return run(QStringLiteral("/usr/sbin/lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo"), QStringLiteral("-P"),
                QString::fromLatin1(kPdfDriver)});
}

QString CupsServer::stopQueue(const QString& name)
{
    // cupsdisable stops the queue from printing.
    return run(QStringLiteral("/usr/sbin/cupsdisable"), {name});
}

QString CupsServer::removeQueue(const QString& name)
{
    return run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-x"), name});
}

QStringList CupsServer::printedFiles(const QString& title)
{
    const QDir folder(printedFolder());
    QStringList files;
    // Matches files whose names start with the title, sorted by name. The method is static, so it
    // works without a scheduler object.
    const QStringList names = folder.entryList({title + QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        files.append(folder.filePath(name));
    return files;
}

void CupsServer::removePrinted(const QString& title)
{
    for (const QString& file : printedFiles(title))
        QFile::remove(file);
    QDir().rmdir(printedFolder()); // only when empty
}

} // namespace ortivue::test
