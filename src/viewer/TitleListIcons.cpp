#include "viewer/TitleListIcons.h"

#include "platform/picture/PictureBatchLoad.h"
#include "records/PictureFileName.h"

#include <QEvent>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QSet>
#include <QSignalBlocker>
#include <QThread>

#include <algorithm>
#include <new>
#include <utility>

namespace ortivue {

namespace {

// The place of an icon not made yet: every row has its final height from the start, so
// rows do not move under the pointer as icons arrive.
const QIcon& emptyIcon()
{
    static const QIcon icon = [] {
        QPixmap blank(TitleListIcons::iconSize());
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }();
    return icon;
}

// The picture at `path` as an icon of `size` device pixels: its stored preview where it has
// one, decoded straight to about the icon's size (a decode of the file otherwise, whose
// preview `previews` then stores). The file is opened and its header read once either way.
// Null when the file cannot be read.
QImage iconOf(const QString& path, QSize size, qint64 memoryLimit, PreviewMaker& previews)
{
    try {
        const LoadedPicture loaded = loadForHolder(path, size, memoryLimit, &previews, PreviewDecode::ToHolder);
        if (loaded.error != 0)
            return {};
        const QImage view = loaded.picture.viewImage(size);
        return view.isNull() ? view : view.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace

TitleListIcons::TitleListIcons(QListWidget* list, PreviewMaker& previews, qint64 memoryLimit)
    : QObject(list)
    , list_(list)
    , viewport_(list->viewport())
    , previews_(previews)
    , memoryLimit_(memoryLimit)
{
    pool_.setMaxThreadCount(QThread::idealThreadCount());
    // The loading threads are made as the window opens and kept while it is open: a click on
    // a title then starts its loads without making threads first.
    pool_.setExpiryTimeout(-1);
    for (int k = 0; k < pool_.maxThreadCount(); ++k)
        pool_.start([] {});
    list_->setIconSize(iconSize());
    list_->setUniformItemSizes(true);
    viewport_->installEventFilter(this);
}

TitleListIcons::~TitleListIcons()
{
    pool_.clear();
    pool_.waitForDone();
}

void TitleListIcons::dropAsked()
{
    for (Asked& asked : asked_)
        asked.wanted->store(false);
    asked_.clear();
    askedEarly_.clear();
}

void TitleListIcons::listing(const QString& folder, const QStringList& entries)
{
    folder_ = folder;
    dropAsked();
    listing_ = true;
    if (!list_->isVisible())
        return;
    // The rows that will be in view: a row is at least as tall as its icon, so an estimate
    // before the first listing asks for a row too many rather than one too few.
    const int rowHeight = rowHeight_ > 0 ? rowHeight_ : iconSize().height();
    const int rows = std::min(int(entries.size()), viewport_->height() / rowHeight + 1);
    for (int row = 0; row < rows; ++row) {
        const quint64 id = ask(entries[row].trimmed());
        askedEarly_.insert(row, {entries[row], id});
    }
}

void TitleListIcons::listFilled(const QString& folder)
{
    // What was asked for another filling is dropped; listing() asked for this one.
    if (!std::exchange(listing_, false))
        dropAsked();
    folder_ = folder;
    // Asks made before the rows existed take their rows, where the row holds that very entry.
    for (auto early = askedEarly_.cbegin(); early != askedEarly_.cend(); ++early) {
        QListWidgetItem* item = list_->item(early.key());
        const auto asked = asked_.find(early.value().second);
        if (asked == asked_.end())
            continue;
        if (item && item->text() == early.value().first)
            asked->index = QPersistentModelIndex(list_->indexFromItem(item));
        else
            asked->wanted->store(false);
    }
    askedEarly_.clear();
    // In one go: an item changed tells the view on its own, which for hundreds of rows costs
    // more than the list's whole paint; the view is told once, for all rows.
    if (list_->count() > 0) {
        QAbstractItemModel* model = list_->model();
        {
            const QSignalBlocker quiet(model);
            for (int row = 0; row < list_->count(); ++row)
                list_->item(row)->setIcon(emptyIcon());
            for (const Asked& asked : std::as_const(asked_))
                if (asked.index.isValid())
                    list_->item(asked.index.row())->setData(kIconStateRole, IconAsked);
        }
        emit model->dataChanged(model->index(0, 0), model->index(list_->count() - 1, 0), {Qt::DecorationRole});
    }
    // Asked for now rather than after the list's first paint: the loads run while it paints.
    askForRowsInView();
    if (list_->count() > 0)
        rowHeight_ = list_->visualItemRect(list_->item(0)).height();
}

QList<QListWidgetItem*> TitleListIcons::itemsInView() const
{
    QList<QListWidgetItem*> items;
    if (list_->count() == 0 || !list_->isVisible())
        return items;
    list_->visualItemRect(list_->item(0)); // lays the rows out, when that is still to come
    const QRect view = list_->viewport()->rect();
    QListWidgetItem* first = list_->itemAt(view.topLeft() + QPoint(1, 1));
    for (int row = first ? list_->row(first) : 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const QRect rect = list_->visualItemRect(item);
        if (rect.top() > view.bottom())
            break;
        if (rect.bottom() >= view.top())
            items << item;
    }
    return items;
}

bool TitleListIcons::iconsInViewShown() const
{
    const QList<QListWidgetItem*> items = itemsInView();
    return std::all_of(items.begin(), items.end(),
                       [](const QListWidgetItem* item) { return item->data(kIconStateRole).toInt() == IconShown; });
}

bool TitleListIcons::eventFilter(QObject* watched, QEvent* event)
{
    // The rows painted are the rows in view: they are asked for after this paint. The
    // viewport is compared as kept: while the list is being destroyed its children still send
    // events here, and the list is no longer a list to ask.
    if (watched == viewport_ && event->type() == QEvent::Paint && !askQueued_) {
        askQueued_ = true;
        QMetaObject::invokeMethod(this, &TitleListIcons::askForRowsInView, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TitleListIcons::askForRowsInView()
{
    askQueued_ = false;
    const QList<QListWidgetItem*> items = itemsInView();
    QSet<QPersistentModelIndex> inView;
    for (QListWidgetItem* item : items)
        inView.insert(QPersistentModelIndex(list_->indexFromItem(item)));
    // Rows scrolled away are not made unless their turn has come already.
    for (Asked& asked : asked_) {
        if (!inView.contains(asked.index))
            asked.wanted->store(false);
    }
    for (QListWidgetItem* item : items) {
        if (item->data(kIconStateRole).toInt() != NoIcon)
            continue;
        const quint64 id = ask(item->text().trimmed());
        asked_[id].index = QPersistentModelIndex(list_->indexFromItem(item));
        item->setData(kIconStateRole, IconAsked);
    }
}

quint64 TitleListIcons::ask(const QString& name)
{
    const QString path = pictureFilePath(folder_, name);
    auto wanted = std::make_shared<std::atomic_bool>(true);
    const QSize size = iconSize() * list_->devicePixelRatioF();
    const quint64 id = ++nextId_;
    asked_.insert(id, Asked{QPersistentModelIndex(), wanted});
    pool_.start([this, id, path, size, wanted, memoryLimit = memoryLimit_] {
        const bool made = wanted->load() && !path.isEmpty();
        const QImage icon = made ? iconOf(path, size, memoryLimit, previews_) : QImage();
        QMetaObject::invokeMethod(
            this, [this, id, made, icon] { iconMade(id, made, icon); }, Qt::QueuedConnection);
    });
    return id;
}

void TitleListIcons::iconMade(quint64 id, bool made, const QImage& icon)
{
    const auto found = asked_.constFind(id);
    if (found == asked_.constEnd())
        return; // asked for a listing that is gone
    const QPersistentModelIndex index = found->index;
    asked_.erase(found);
    QListWidgetItem* item = index.isValid() ? list_->item(index.row()) : nullptr;
    if (!item)
        return;
    if (!made) {
        // Scrolled away before its turn: asked for again when it comes back into view.
        item->setData(kIconStateRole, NoIcon);
        return;
    }
    if (!icon.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(icon);
        pixmap.setDevicePixelRatio(list_->devicePixelRatioF());
        item->setIcon(QIcon(pixmap));
    }
    item->setData(kIconStateRole, IconShown);
}

} // namespace ortivue
