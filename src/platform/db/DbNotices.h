#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace ortivue {

class DbConnection;
class DbEngine;
struct DbError;

// Changes of pictures announced through a PostgreSQL register to every workstation that
// listens. The announcement is part of the transaction that makes the change, so the server
// delivers it when, and only when, that change is committed.
namespace DbNotices {
QString pictureChannel();
// Announces that pictures of `chartNo` (empty: of some patient) changed. A SQLite register
// has no such messages; its file's own change notices stand for them.
bool announcePictureChange(DbConnection& connection, const QString& chartNo, DbError& error);
} // namespace DbNotices

// Listens on one PostgreSQL register for picture changes on a connection of its own. It is
// meant to live on a thread of its own, so a slow or restarted server never holds a window.
// A lost connection is found by a probe every few seconds and made again; since notices sent
// meanwhile are lost, a reconnection is reported as a change of unknown pictures.
class DbNoticeListener : public QObject {
    Q_OBJECT
public:
    explicit DbNoticeListener(QString location, QObject* parent = nullptr);
    ~DbNoticeListener() override;

public slots:
    void start();

signals:
    // `chartNo` empty: which pictures changed is not known.
    void picturesChanged(const QString& chartNo);
    // The first subscription is in place: changes committed from now on are delivered.
    void listening();

private:
    void connectToServer();
    void probe();
    void drainNotices();

    QString location_;
    std::unique_ptr<DbEngine> engine_;
    std::unique_ptr<DbConnection> connection_;
    QTimer* probeTimer_ = nullptr;
    bool everListened_ = false;
};

} // namespace ortivue
