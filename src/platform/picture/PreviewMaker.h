#pragma once

#include "platform/picture/Picture.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PicturePreview.h"

#include <QObject>
#include <QSet>
#include <QThreadPool>

namespace ortivue {

// Writes the stored preview of a picture just loaded for a list (its `note` says it has
// none that belongs to its file). Memory running out leaves it unwritten. Any thread.
PreviewWrite makePreview(const QString& path, const ListLoadNote& note, const Picture& picture,
                         const QByteArray& sha256 = {});

// The stored previews one window's lists ask for, made on background threads at low
// priority while the window shows its pictures. A folder that cannot take them is told
// once, on the thread that made this object; the lists go on decoding its pictures. The
// writes still running are waited for when it goes.
class PreviewMaker : public QObject {
    Q_OBJECT
public:
    explicit PreviewMaker(QObject* parent = nullptr);
    ~PreviewMaker() override;

    // Queues the preview of `picture`, loaded from `path` as `note` tells. Any thread.
    void make(const QString& path, const ListLoadNote& note, const Picture& picture);
    // Drops the previews not yet started.
    void cancel();
    // Waits for the previews queued so far (tests and benchmarks).
    void waitForDone();

signals:
    // Once per folder: its previews cannot be stored, so its pictures are decoded each time.
    void previewsUnavailable(const QString& folder);

private:
    void tell(const QString& folder);

    QThreadPool pool_;
    QSet<QString> unwritableFolders_;
};

} // namespace ortivue
