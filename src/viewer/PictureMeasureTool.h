#pragma once

#include "measure/MeasureEditor.h"
#include "measure/MeasuredPictures.h"

#include <QObject>
#include <QPointer>

class QFrame;
#include <QMenu>
class QToolButton;

namespace ortivue {

class PictureBox;
class Workstation;

// The measuring tools of one picture holder: a strip of buttons on the holder ("길이",
// "꺾은선", "각도", "기준 길이", "편집") and, while one is on, the mouse and keys of the holder.
// Measurements are saved beside the filed picture as they change and shown over it; the
// picture's pixels are never touched.
class PictureMeasureTool : public QObject {
    Q_OBJECT
public:
    PictureMeasureTool(Workstation& workstation, PictureBox* box);
    ~PictureMeasureTool() override;

    // The strip shows only where the window allows measuring now (an enlarged picture, the
    // edit mode); hiding it ends any tool.
    void setAvailable(bool available);
    bool isActive() const { return active_; }
    // Turns a tool on (false with a message when the picture is not a filed one) or off.
    bool startTool(MeasureEditor::Tool tool);
    void stopTool();

    QFrame* strip() const { return const_cast<PictureMeasureTool*>(this)->ensureStrip(); }
    QToolButton* button(MeasureEditor::Tool tool);
    // The menu the right button opened last, or null.
    QMenu* menu() const { return menu_; }
    const MeasureEditor& editor() const { return editor_; }

signals:
    // The picture's marks changed (the holder shows them already); copies elsewhere may follow.
    void overlayChanged(const ortivue::PictureOverlay& overlay);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointF pictureAt(QPointF boxPoint) const;
    double reach() const;
    void showMarks();
    void commit();
    void askReferenceLength();
    void openMenu(QPointF boxPoint, QPoint globalPoint);
    void placeStrip();
    QFrame* ensureStrip();

    Workstation& workstation_;
    PictureBox* box_;
    QFrame* strip_ = nullptr; // built on first use
    QList<QPair<MeasureEditor::Tool, QToolButton*>> buttons_;
    QPointer<QMenu> menu_;
    MeasureEditor editor_;
    MeasuredPicture owner_;
    bool active_ = false;
    bool pressed_ = false;
};

// Shows on each holder the measurements in force for its filed picture, after a window (the
// enlarged viewer) may have changed them.
void refreshMeasureMarks(Workstation& workstation, const QList<PictureBox*>& holders);

} // namespace ortivue
