#include "platform/db/DbNotices.h"

#include "platform/db/AnswerDeadline.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <libpq-fe.h>

#include <cstring>

namespace ortivue {

namespace {

// Often enough that a restarted server is listened to again well within the clinic's patience,
// rarely enough to cost nothing.
constexpr int kProbeMs = 2000;
constexpr int kProbeAnswerMs = 1500;

} // namespace

QString DbNotices::pictureChannel()
{
    return QStringLiteral("ortivue_pictures");
}

bool DbNotices::announcePictureChange(DbConnection& connection, const QString& chartNo, DbError& error)
{
    if (!connection.isPostgres())
        return true;
    return connection.exec(QStringLiteral("select pg_notify(?, ?)"), {pictureChannel(), chartNo.trimmed()}, error);
}

DbNoticeListener::DbNoticeListener(QString location, QObject* parent)
    : QObject(parent)
    , location_(std::move(location))
{
}

// Runs on the listening thread, where the connection was made.
DbNoticeListener::~DbNoticeListener()
{
    connection_.reset();
    engine_.reset();
}

void DbNoticeListener::start()
{
    probeTimer_ = new QTimer(this);
    probeTimer_->setInterval(kProbeMs);
    connect(probeTimer_, &QTimer::timeout, this, &DbNoticeListener::probe);
    probeTimer_->start();
    connectToServer();
}

void DbNoticeListener::connectToServer()
{
    // The old connection and its engine's pool go first, so a dead session is never reused.
    connection_.reset();
    engine_.reset();
    engine_ = std::make_unique<DbEngine>();
    DbError error;
    auto connection = engine_->open(location_, DbAccess::ReadOnly, DbTables::None, error);
    if (!connection)
        return; // tried again at the next probe
    QSqlDriver* driver = connection->database().driver();
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                if (name == DbNotices::pictureChannel())
                    emit picturesChanged(payload.toString());
            });
    if (!driver->subscribeToNotification(DbNotices::pictureChannel()))
        return;
    connection_ = std::move(connection);
    if (everListened_) {
        emit picturesChanged(QString());
    } else {
        everListened_ = true;
        emit listening();
    }
}

void DbNoticeListener::probe()
{
    if (connection_) {
        bool alive = false;
        {
            QSqlQuery query(connection_->database());
            const AnswerDeadline deadline(connection_->database(), kProbeAnswerMs);
            alive = query.exec(QStringLiteral("select 1"));
        }
        if (alive) {
            drainNotices();
            return;
        }
    }
    connectToServer();
}

// A notice that arrives while the probe waits for its answer is read by libpq with the answer,
// and the driver, which looks only when the socket has news, would not see it before the next.
void DbNoticeListener::drainNotices()
{
    const QVariant handle = connection_->database().driver()->handle();
    if (!handle.isValid() ||
        (std::strcmp(handle.typeName(), "PGconn*") != 0 && std::strcmp(handle.typeName(), "pg_conn*") != 0))
        return;
    PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    if (!connection)
        return;
    PQconsumeInput(connection);
    while (PGnotify* notice = PQnotifies(connection)) {
        if (QString::fromUtf8(notice->relname) == DbNotices::pictureChannel())
            emit picturesChanged(QString::fromUtf8(notice->extra));
        PQfreemem(notice);
    }
}

} // namespace ortivue
