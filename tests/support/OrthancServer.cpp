/*
 * Starts an Orthanc process for one test, with its configuration, storage and log in a temporary
 * folder and HTTP and DICOM ports picked free at start. The constructor writes the JSON
 * configuration, launches the program and polls the REST interface until it answers. Any failure
 * is recorded in error_ instead of thrown, and ok() reports it. The destructor terminates the
 * process, falling back to a kill.
 */
#include "support/OrthancServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace ortivue::test {

namespace {

// Lets the system pick a free loopback port and releases it when the probe goes out of scope.
// Returns 0 when listening fails.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString orthancProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("Orthanc"));
    if (!found.isEmpty())
        return found;
    // Falls back to the fixed system path when the program is not on PATH; empty when neither
    // exists.
    return QFileInfo::exists(QStringLiteral("/usr/sbin/Orthanc")) ? QStringLiteral("/usr/sbin/Orthanc") : QString();
}

} // namespace

QString orthancUnavailable()
{
    return orthancProgram().isEmpty() ? QStringLiteral("Orthanc is not installed (Debian package orthanc)") : QString();
}

OrthancServer::OrthancServer()
{
    start(nullptr);
}

OrthancServer::OrthancServer(WithQueries queries)
{
    start(&queries);
}

void OrthancServer::start(const WithQueries* queries)
{
    const QString program = orthancProgram();
    if (program.isEmpty()) {
        error_ = orthancUnavailable();
        return;
    }
    httpPort_ = freePort();
    dicomPort_ = freePort();
    // Both ports come from separate probes, which may return the same number, so the DICOM port is
    // drawn again until it differs.
    while (dicomPort_ == httpPort_)
        dicomPort_ = freePort();
    QJsonObject config{
        {QStringLiteral("Name"), QStringLiteral("OrtivueTest")},
        {QStringLiteral("StorageDirectory"), folder_.file(QStringLiteral("storage"))},
        {QStringLiteral("IndexDirectory"), folder_.file(QStringLiteral("storage"))},
        {QStringLiteral("StorageCompression"), false},
        {QStringLiteral("HttpPort"), httpPort_},
        {QStringLiteral("DicomPort"), dicomPort_},
        {QStringLiteral("DicomAet"), QString::fromLatin1(kAeTitle)},
        {QStringLiteral("DicomCheckCalledAet"), true},
        {QStringLiteral("DicomAlwaysAllowStore"), true},
        {QStringLiteral("RemoteAccessAllowed"), false},
        {QStringLiteral("AuthenticationEnabled"), false},
        {QStringLiteral("Plugins"), QJsonArray()},
        {QStringLiteral("HttpDescribeErrors"), true},
    };
    if (queries) {
        QDir().mkpath(worklistFolder());
        const QString plugin = QStringLiteral("/usr/share/orthanc/plugins/libModalityWorklists.so");
        // Query support requires the worklist plugin at this system path; without it the server is
        // not started.
        if (!QFileInfo::exists(plugin)) {
            error_ = QStringLiteral("Orthanc's worklist plugin is missing: %1").arg(plugin);
            return;
        }
        config.insert(QStringLiteral("Plugins"), QJsonArray{plugin});
        config.insert(QStringLiteral("Worklists"),
                      QJsonObject{{QStringLiteral("Enable"), true}, {QStringLiteral("Database"), worklistFolder()}});
        config.insert(QStringLiteral("DicomAlwaysAllowFindWorklist"), true);
        config.insert(QStringLiteral("DicomAlwaysAllowFind"), true);
        config.insert(QStringLiteral("DicomAlwaysAllowGet"), true);
        config.insert(QStringLiteral("DefaultEncoding"), QStringLiteral("Utf8"));
        // Each modality entry is an array of AE title, host and port. This one is added only when
        // a move destination was given.
        if (!queries->moveAeTitle.isEmpty())
            config.insert(QStringLiteral("DicomModalities"),
                          QJsonObject{{QStringLiteral("workstation"),
                                       QJsonArray{queries->moveAeTitle, QStringLiteral("127.0.0.1"), queries->movePort}}});
    }
    QFile configFile(folder_.file(QStringLiteral("orthanc.json")));
    configFile.open(QIODevice::WriteOnly);
    configFile.write(QJsonDocument(config).toJson());
    configFile.close();

    // Output and errors both go to orthanc.log, which the failure message below quotes.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(folder_.file(QStringLiteral("orthanc.log")));
    process_.start(program, {configFile.fileName()});
    if (!process_.waitForStarted(10000)) {
        error_ = QStringLiteral("Orthanc did not start: %1").arg(process_.errorString());
        return;
    }
    if (!waitUntilAnswering()) {
        QFile log(folder_.file(QStringLiteral("orthanc.log")));
        log.open(QIODevice::ReadOnly);
        // Only the last 2000 bytes of the log are shown, to keep the message readable.
        error_ = QStringLiteral("Orthanc does not answer on port %1:\n%2")
                     .arg(httpPort_)
                     .arg(QString::fromUtf8(log.readAll().right(2000)));
    }
}

OrthancServer::~OrthancServer()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Asks the process to stop first, waiting 15 seconds before killing it and then waiting up to
    // 5 seconds more.
    process_.terminate();
    if (!process_.waitForFinished(15000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString OrthancServer::address() const
{
    return QStringLiteral("%1@127.0.0.1:%2").arg(QString::fromLatin1(kAeTitle)).arg(dicomPort_);
}

bool OrthancServer::waitUntilAnswering()
{
    // Polls /system every 100 ms for up to a minute. It gives up early once the process has
    // exited, since then it can never answer.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (process_.state() == QProcess::NotRunning)
            return false;
        if (!get(QStringLiteral("/system")).isNull())
            return true;
        QThread::msleep(100);
    }
    return false;
}

QByteArray OrthancServer::getRaw(const QString& path)
{
    QNetworkAccessManager network;
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(httpPort_).arg(path))));
    QEventLoop loop;
    // A local event loop waits for the reply or a 30-second timeout, whichever comes first.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body =
        reply->isFinished() && reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    // Aborting stops a reply still running after the timeout; deleteLater then frees it.
    reply->abort();
    reply->deleteLater();
    return body;
}

QJsonDocument OrthancServer::get(const QString& path)
{
    // An empty or non-JSON body gives a null document. waitUntilAnswering relies on this to treat
    // a silent server as not ready.
    return QJsonDocument::fromJson(getRaw(path));
}

} // namespace ortivue::test
