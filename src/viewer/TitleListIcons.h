#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <memory>

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace ortivue {

class PreviewMaker;

// Shows each entry of a title's picture list with its picture as an icon, made from the
// picture's stored preview on background threads, and only for the rows in view: a title
// of hundreds of pictures lists at once, and scrolling asks for the rows that come into
// view. The window's thread never reads or decodes a file here. Entry texts and order stay
// as they are; an entry whose file cannot be read keeps an empty icon.
class TitleListIcons : public QObject {
    Q_OBJECT
public:
    // Items carry their icon's state in this role: none yet, asked for, or shown.
    static constexpr int kIconStateRole = Qt::UserRole + 40;
    enum IconState { NoIcon = 0, IconAsked = 1, IconShown = 2 };

    TitleListIcons(QListWidget* list, PreviewMaker& previews, qint64 memoryLimit);
    ~TitleListIcons() override;

    static QSize iconSize() { return QSize(64, 48); }

    // The list is about to be filled afresh with `entries` of `folder`: what was asked for
    // before is dropped, and the icons of the first rows, those in view once it is filled, are
    // asked for now, so that they are made while the list is filled.
    void listing(const QString& folder, const QStringList& entries);
    // The list was filled afresh with the entries of `folder`: every entry gets its icon's
    // place, and the rows in view not asked for yet are asked for at once.
    void listFilled(const QString& folder);
    // Whether every entry in view shows its icon (or has none to show).
    bool iconsInViewShown() const;
    // Waits for the icons being made (tests and benchmarks); they are shown by the event loop.
    void waitForLoads() { pool_.waitForDone(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Asked {
        QPersistentModelIndex index;
        std::shared_ptr<std::atomic_bool> wanted;
    };

    QList<QListWidgetItem*> itemsInView() const;
    void askForRowsInView();
    // Starts making the icon of the file `name` of the folder; gives back what tells its result.
    quint64 ask(const QString& name);
    void dropAsked();
    void iconMade(quint64 id, bool made, const QImage& icon);

    QListWidget* list_;
    QWidget* viewport_;
    PreviewMaker& previews_;
    qint64 memoryLimit_;
    QString folder_;
    QThreadPool pool_;
    QHash<quint64, Asked> asked_;
    // Asked for by listing() before the rows existed: entry text and ask, by row.
    QHash<int, QPair<QString, quint64>> askedEarly_;
    bool listing_ = false; // listing() came before the filling under way
    int rowHeight_ = 0;    // of the last listing; 0 before the first
    quint64 nextId_ = 0;
    bool askQueued_ = false;
};

} // namespace ortivue
