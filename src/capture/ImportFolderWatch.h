#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QList>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

namespace ortivue {

class WriteCloseWatch;
class Workstation;

// The folder a sensor's or scanner's own program writes into: the key "ImportFolder/Path"
// of ini/capture.ini in the data folder, set per workstation. Empty when none is set.
QString importFolderPath(const Workstation& workstation);

// What the taker decided about one complete file.
struct ImportDecision {
    enum class Kind {
        Take,   // moved to imported/YYYYMMDD/, then `place` puts it in
        Wait,   // left where it is (no free slot): the round ends here
        Reject, // moved to rejected/ with `why` in a note beside it
    };
    Kind kind = Kind::Wait;
    QString why;
    std::function<void()> place;
};

// Watches one folder for files that other programs write and hands each complete one to
// `take`, oldest first, one per turn of the event loop. A file counts as complete when its
// local writer closed it, or, where no such notice comes (network folders), once its size
// and time of writing stayed the same across two looks `settleMs` apart; a file a local
// writer still holds open after changing it is never complete. Change notices start a look,
// and a slower poll covers network folders where notices never come. The folder itself is the queue:
// a taken file moves to "imported/YYYYMMDD/" beside the folder and a refused one to
// "rejected/", never deleted, so after a restart nothing is taken twice.
// Symbolic links, FIFOs and other special files are refused without being opened.
// Names starting with a dot are a writer's temporary files and are left alone.
class ImportFolderWatch : public QObject {
    Q_OBJECT
public:
    using Taker = std::function<ImportDecision(const QString& path)>;

    ImportFolderWatch(QString folder, Taker take, QObject* parent = nullptr, int settleMs = 300, int pollMs = 2000);

    // While false, or while `mayTake` says no (no current patient), files wait and are
    // only counted.
    void setTaking(bool taking);
    void setMayTake(std::function<bool()> mayTake) { mayTake_ = std::move(mayTake); }
    bool taking() const { return taking_ && (!mayTake_ || mayTake_()); }
    // Files in the folder that wait to be taken, complete or not.
    int waitingCount() const { return waiting_; }
    const QString& folder() const { return folder_; }

    // Looks at the folder now, as a change notice would.
    void lookNow();

signals:
    // After every look: the files that still wait.
    void waitingCounted(int count);
    // A file was moved to imported/ (`taken`) or to rejected/.
    void fileMoved(const QString& newPath, bool taken);
    // A file could not be moved; it stays and is not offered again until a restart.
    void problem(const QString& text);

private:
    struct Look {
        qint64 size = -1;
        qint64 written = -1; // nanoseconds since 1970
        qint64 atMs = 0;
    };

    struct Ready {
        QString name;
        Look look;
    };

    void look();
    void scheduleTake();
    void takeNext();
    void reject(const QString& path, const QString& why);
    QString moveInto(const QString& path, const QString& folder);

    QString folder_;
    Taker take_;
    std::function<bool()> mayTake_;
    int settleMs_;
    QFileSystemWatcher watcher_;
    WriteCloseWatch* closes_ = nullptr;
    QList<Ready> ready_; // whole files of the last look, oldest first, taken one per turn
    bool takeScheduled_ = false;
    QTimer poll_;
    QTimer settle_;
    QElapsedTimer clock_;
    QHash<QString, Look> looks_;
    QSet<QString> stuck_; // names that could not be moved
    bool taking_ = false;
    bool looking_ = false;
    int waiting_ = 0;
};

} // namespace ortivue
