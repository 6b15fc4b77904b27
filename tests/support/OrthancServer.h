#pragma once

#include "support/TempFolder.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

#include <memory>

namespace ortivue::test {

// A private Orthanc archive for one test: its own configuration, storage folder and free
// ports, reached on the loopback address, stopped when the object goes. It checks the
// called AE title, so a wrong title is refused.
class OrthancServer {
public:
    static constexpr const char* kAeTitle = "ORTHANCTEST";

    OrthancServer();
    // Answering queries and retrievals (C-FIND, C-GET) from any caller, with its modality
    // worklist plugin serving the ".wl" files of `worklistFolder()`, and answers in UTF-8.
    // With `moveAeTitle` set, C-MOVE sends to that AE at 127.0.0.1:`movePort`.
    struct WithQueries {
        QString moveAeTitle;
        int movePort = 0;
    };
    explicit OrthancServer(WithQueries queries);
    ~OrthancServer();

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    int dicomPort() const { return dicomPort_; }
    // "ORTHANCTEST@127.0.0.1:<port>"
    QString address() const;

    // GET on the REST interface; an invalid document when the call fails.
    QJsonDocument get(const QString& path);
    QByteArray getRaw(const QString& path);

    QString worklistFolder() const { return folder_.file(QStringLiteral("worklists")); }

private:
    void start(const WithQueries* queries);
    bool waitUntilAnswering();

    TempFolder folder_;
    QProcess process_;
    int httpPort_ = 0;
    int dicomPort_ = 0;
    QString error_;
};

// Why Orthanc cannot run here, or empty.
QString orthancUnavailable();

} // namespace ortivue::test
