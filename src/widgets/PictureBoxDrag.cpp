// Dragging a picture from one box onto another: the drag names its source box.
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace ortivue {

const QString& PictureBox::dragMimeType()
{
    static const QString type = QStringLiteral("application/x-ortivue-picture-box");
    return type;
}

QMimeData* PictureBox::createDragData() const
{
    auto* data = new QMimeData;
    data->setData(dragMimeType(), QByteArray::number(reinterpret_cast<quintptr>(this)));
    return data;
}

void PictureBox::startDrag()
{
    auto* drag = new QDrag(this);
    drag->setMimeData(createDragData());
    const QImage& shown = shownView();
    if (!shown.isNull())
        drag->setPixmap(QPixmap::fromImage(shown.scaled(QSize(64, 64), Qt::KeepAspectRatio, Qt::FastTransformation)));
    drag->exec(Qt::CopyAction);
}

PictureBox* PictureBox::sourceOfDrop(const QDropEvent* event) const
{
    if (auto* box = qobject_cast<PictureBox*>(event->source()))
        return box;
    // A drag whose source object is not known to the event (synthetic or late events):
    // the data names the box; only a box that still exists is taken.
    if (!event->mimeData() || !event->mimeData()->hasFormat(dragMimeType()))
        return nullptr;
    const quintptr named = event->mimeData()->data(dragMimeType()).toULongLong();
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets)
        if (reinterpret_cast<quintptr>(widget) == named)
            return qobject_cast<PictureBox*>(widget);
    return nullptr;
}

void PictureBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(dragMimeType()))
        event->acceptProposedAction();
}

void PictureBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(dragMimeType()))
        event->acceptProposedAction();
}

void PictureBox::dropEvent(QDropEvent* event)
{
    PictureBox* source = sourceOfDrop(event);
    if (!source)
        return;
    event->acceptProposedAction();
    emit pictureDropped(source);
}

} // namespace ortivue
