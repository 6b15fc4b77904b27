#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QList>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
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

// Taking a file is split in two so the window never waits on a decode: the reading runs on
// a worker thread, reads and decodes the file and touches nothing of the window; what it
// gives back decides on the window thread (asks the user, places the picture).
using ImportDecide = std::function<ImportDecision()>;
using ImportRead = std::function<ImportDecide()>;

// Watches one folder for files that other programs write and hands each complete one to
// `take`, oldest first, one per turn of the event loop. The files are read and decoded on
// worker threads, the next few while the one before is still being placed, and decided and
// placed on the window thread strictly in the folder's order. A file counts as complete when its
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
    // Asked on the window thread when a file is next: its reading, or none when the file
    // must wait (no room for it).
    using Taker = std::function<ImportRead(const QString& path)>;

    ImportFolderWatch(QString folder, Taker take, QObject* parent = nullptr, int settleMs = 300, int pollMs = 2000);
    ~ImportFolderWatch() override;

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

    // A file being read on a worker, or read and waiting for its turn.
    struct Reading {
        Look look;
        QFutureWatcher<ImportDecide>* watcher = nullptr;
    };

    void look();
    void scheduleTake();
    void takeNext();
    bool startReadings();
    void dropReading(const QString& name);
    void dropReadingsOutsideReady();
    void reject(const QString& path, const QString& why);
    QString moveInto(const QString& path, const QString& folder);

    QString folder_;
    Taker take_;
    std::function<bool()> mayTake_;
    int settleMs_;
    QFileSystemWatcher watcher_;
    WriteCloseWatch* closes_ = nullptr;
    QList<Ready> ready_; // whole files of the last look, oldest first, taken one per turn
    QHash<QString, Reading> readings_; // by name: only ever files of ready_
    QThreadPool readers_;
    int readAhead_ = 2;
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
