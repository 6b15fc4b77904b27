#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;

namespace ortivue {

// What the kernel tells of the files of one local folder (inotify): which a writer still
// holds open after changing them, and which were closed after writing or moved in whole.
// Folders on network shares get no such notices for other machines' writers; there
// `available()` may still be true and nothing arrives, so callers keep their own look.
class WriteCloseWatch : public QObject {
    Q_OBJECT
public:
    explicit WriteCloseWatch(const QString& folder, QObject* parent = nullptr);
    ~WriteCloseWatch() override;

    bool available() const { return fd_ >= 0 && watch_ >= 0; }
    // Changed since the last close by a writer that still has it open.
    bool beingWritten(const QString& name) const { return writing_.contains(name); }
    // Closed after writing (or moved in) and not changed since.
    bool closedAfterWriting(const QString& name) const { return closed_.contains(name); }
    // A name that left the folder is forgotten.
    void forget(const QString& name);

signals:
    // Something happened to a file of the folder.
    void changed();

private:
    void readEvents();

    int fd_ = -1;
    int watch_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QSet<QString> writing_;
    QSet<QString> closed_;
};

} // namespace ortivue
