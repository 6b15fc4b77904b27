#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

class QFileSystemWatcher;
class QTimer;

namespace ortivue {

class DbNoticeListener;

// Tells the windows of this workstation that pictures changed, whoever changed them: another
// workstation on the same register and picture folder, another program, or this one. A
// PostgreSQL register reports each committed change with the patient's chart number; a
// SQLite register file and the watched folders report that something changed. Notices are
// gathered for a short moment, so a filing of eight pictures reloads a list once.
class RegisterChanges : public QObject {
    Q_OBJECT
public:
    explicit RegisterChanges(QObject* parent = nullptr);
    ~RegisterChanges() override;

    // Watches `registerLocation` and `pictureFolder`; a later call with other places moves the
    // watch. The notices of a PostgreSQL register tell about its picture folder too, and with
    // the patient, so that folder is then not watched as well.
    void watch(const QString& registerLocation, const QString& pictureFolder);
    // Adds a folder to the watch (the board's title folder when the user changes it).
    void watchFolder(const QString& folder);
    // Whether a PostgreSQL register's notices are being received.
    bool listening() const { return listening_; }

    // Whether a notice about `chartNo` (empty: any patient) concerns a window that shows the
    // pictures of `shownChartNo`.
    static bool concerns(const QString& chartNo, const QString& shownChartNo);

signals:
    // `chartNo` empty: pictures of some patient changed, which one is not known.
    void picturesChanged(const QString& chartNo);
    void listeningStarted();

private:
    void noticed(const QString& chartNo);
    void deliver();
    void watchAgain();
    void stopListening();

    QString registerLocation_;
    QStringList folders_;
    QString pictureFolder_;
    QString registerFile_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* gather_ = nullptr;
    QSet<QString> pending_;
    QThread listenerThread_;
    DbNoticeListener* listener_ = nullptr;
    bool listening_ = false;
};

} // namespace ortivue
