/*
 * Adds measuring to one PictureBox by filtering its events: while a tool is active, mouse and key
 * events go to a MeasureEditor in picture coordinates, each completed edit is committed through
 * MeasuredPictures, and the marks are redrawn as the box's overlay. The tool is a child of the box
 * and is deleted with it. startTool binds the editor to the box's filed picture (owner_) by
 * loading its stored measures, reloading only when the picture key changes; showMarks draws only
 * while the box still shows that picture. The button strip is built lazily by ensureStrip, and its
 * checked button follows the active tool.
 */
#include "viewer/PictureMeasureTool.h"

#include "platform/ask/Asker.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace ortivue {

namespace {

const QString kTitle = QStringLiteral("측정");
// How near the mouse must come to a point or a line to take it, in screen pixels.
constexpr double kReachPixels = 6.0;

} // namespace

PictureMeasureTool::PictureMeasureTool(Workstation& workstation, PictureBox* box)
    : QObject(box)
    , workstation_(workstation)
    , box_(box)
{
    // The filter sees the box's events before the box does; returning true from eventFilter keeps
    // them from the box.
    box_->installEventFilter(this);
}

PictureMeasureTool::~PictureMeasureTool() = default;

// The strip is built the first time it is shown or asked for: a window opens with it
// hidden, and its style sheet and captions would only lengthen the wait for the first paint.
QFrame* PictureMeasureTool::ensureStrip()
{
    if (strip_)
        return strip_;
    strip_ = new QFrame(box_);
    strip_->setObjectName(QStringLiteral("measureStrip"));
    strip_->setStyleSheet(QStringLiteral("QFrame#measureStrip { background-color: rgba(20, 20, 20, 180); }"));
    auto* layout = new QHBoxLayout(strip_);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    const QList<QPair<MeasureEditor::Tool, QString>> tools = {
        {MeasureEditor::Tool::Line, QStringLiteral("길이")},
        {MeasureEditor::Tool::Polyline, QStringLiteral("꺾은선")},
        {MeasureEditor::Tool::Angle, QStringLiteral("각도")},
        {MeasureEditor::Tool::Reference, QStringLiteral("기준 길이")},
        {MeasureEditor::Tool::Edit, QStringLiteral("편집")}};
    for (const auto& [tool, caption] : tools) {
        auto* button = new QToolButton(strip_);
        button->setText(caption);
        button->setCheckable(true);
        button->setAutoRaise(false);
        layout->addWidget(button);
        // buttons_ keeps the strip's order; startTool and stopTool set every button's checked
        // state from it.
        buttons_ << qMakePair(tool, button);
        const MeasureEditor::Tool chosen = tool;
        // Clicking the already checked button unchecks it, which turns measuring off instead of
        // switching tools.
        connect(button, &QToolButton::clicked, this, [this, chosen](bool checked) {
            if (checked)
                startTool(chosen);
            else
                stopTool();
        });
    }
    strip_->adjustSize();
    // Hidden until setAvailable(true) shows it.
    strip_->hide();
    return strip_;
}

QToolButton* PictureMeasureTool::button(MeasureEditor::Tool tool)
{
    // Asking for a button builds the strip, as showing it does.
    ensureStrip();
    for (const auto& [each, button] : buttons_)
        if (each == tool)
            return button;
    return nullptr;
}

void PictureMeasureTool::setAvailable(bool available)
{
    // The tool is stopped before the strip check, so a holder made unavailable never keeps a tool
    // on.
    if (!available)
        stopTool();
    // Hiding a strip that was never built does not build it.
    if (!available && !strip_)
        return;
    ensureStrip()->setVisible(available);
    if (available) {
        // The strip sits at the box's top-left corner; raise keeps it above the box's other
        // children.
        placeStrip();
        strip_->raise();
    }
}

void PictureMeasureTool::placeStrip()
{
    strip_->adjustSize();
    strip_->move(0, 0);
}

bool PictureMeasureTool::startTool(MeasureEditor::Tool tool)
{
    const PictureOverlay& overlay = box_->picture().overlay();
    // Only a filed picture carries a pictureKey to save measurements under.
    if (!box_->holdsPicture() || overlay.pictureKey.isEmpty()) {
        workstation_.asker().tell(QStringLiteral("저장된 그림에서만 측정할 수 있습니다. 먼저 그림을 저장하세요."),
                                  kTitle, AskIcon::Information);
        stopTool();
        return false;
    }
    // Measures are read from storage when no tool is on or the box now shows another picture;
    // switching tools on the same picture keeps the editor's measures without reading them again.
    if (!active_ || owner_.key != overlay.pictureKey) {
        PictureMeasures measures;
        QString problem;
        if (!MeasuredPictures::load(workstation_, overlay.pictureKey, measures, problem)) {
            workstation_.asker().tell(problem, kTitle, AskIcon::Warning);
            stopTool();
            return false;
        }
        owner_ = {overlay.pictureKey, overlay.chartNo};
        editor_.setMeasures(measures);
    }
    editor_.setTool(tool);
    active_ = true;
    // Cleared so a drag begun under the previous tool is not continued by the next move.
    pressed_ = false;
    for (const auto& [each, button] : buttons_)
        button->setChecked(each == tool);
    // ClickFocus lets the box take keyboard focus, so Delete, Enter and Escape reach the filter.
    box_->setFocusPolicy(Qt::ClickFocus);
    box_->setPointer(tool == MeasureEditor::Tool::Edit ? Qt::ArrowCursor : Qt::CrossCursor);
    showMarks();
    return true;
}

void PictureMeasureTool::stopTool()
{
    // Only an active tool has editor state to cancel; showMarks then runs with active_ false, so
    // no selection or draft is drawn.
    if (active_) {
        editor_.cancel();
        active_ = false;
        showMarks();
        box_->setPointer(Qt::ArrowCursor);
    }
    pressed_ = false;
    for (const auto& [each, button] : buttons_)
        button->setChecked(false);
}

QPointF PictureMeasureTool::pictureAt(QPointF boxPoint) const
{
    // Measurements count pixel centres at whole numbers.
    return box_->originalToBox().inverted().map(boxPoint) - QPointF(0.5, 0.5);
}

double PictureMeasureTool::reach() const
{
    const QTransform toPicture = box_->originalToBox().inverted();
    // The length in picture pixels of a 6-pixel screen segment: with the picture shown at half
    // size, the inverse scale is 2 and the reach is 12 picture pixels.
    return QLineF(toPicture.map(QPointF(0, 0)), toPicture.map(QPointF(kReachPixels, 0))).length();
}

void PictureMeasureTool::showMarks()
{
    // Marks of one picture are never drawn over another: nothing happens while the box shows a
    // picture other than owner_.
    if (owner_.key.isEmpty() || owner_.key != box_->picture().overlay().pictureKey)
        return;
    // The selection and the draft appear only while a tool is on; otherwise only the saved
    // measures are shown.
    const int selected = active_ ? editor_.selected() : -1;
    const Measurement* draft = active_ && editor_.draft() ? &*editor_.draft() : nullptr;
    box_->setOverlay(MeasuredPictures::overlayOf(owner_, editor_.measures(), selected, draft));
}

void PictureMeasureTool::commit()
{
    QString problem;
    if (!MeasuredPictures::save(workstation_, owner_, editor_.measures(), problem)) {
        workstation_.asker().tell(problem, kTitle, AskIcon::Warning);
        // The register keeps what was there; show that again.
        PictureMeasures stored;
        // On a failed save the editor is reloaded from storage so it matches what is kept; if that
        // reload also fails, the editor keeps its unsaved measures.
        if (MeasuredPictures::load(workstation_, owner_.key, stored, problem))
            editor_.setMeasures(stored);
    }
    showMarks();
    // The emitted overlay carries no selection or draft, only the measures, for other holders of
    // the same picture.
    emit overlayChanged(MeasuredPictures::overlayOf(owner_, editor_.measures()));
}

void PictureMeasureTool::askReferenceLength()
{
    // Nothing is asked when the editor has no reference line to hand over.
    const std::optional<QLineF> line = editor_.takeReference();
    if (!line)
        return;
    const std::optional<QString> typed =
        workstation_.asker().input({QStringLiteral("표시한 기준의 실제 길이(mm)를 입력하세요."),
                                    QStringLiteral("기준 길이"), QStringLiteral("10")});
    if (!typed)
        return;
    bool ok = false;
    QString text = typed->trimmed();
    text.replace(u',', u'.');
    // The comma is turned into a dot and the C locale parses the text, so "2,5" and "2.5" both
    // give 2.5 whatever the system locale.
    const double mm = QLocale::c().toDouble(text, &ok);
    QString problem;
    if (!ok || !editor_.calibrate(*line, mm, problem)) {
        // A text that is not a number gets its own message; a number calibrate refuses shows
        // calibrate's problem.
        workstation_.asker().tell(ok ? problem : QStringLiteral("기준 길이는 숫자(mm)로 입력하세요."),
                                  QStringLiteral("기준 길이"), AskIcon::Warning);
        return;
    }
    commit();
}

void PictureMeasureTool::openMenu(QPointF boxPoint, QPoint globalPoint)
{
    if (menu_)
        menu_->deleteLater();
    menu_ = new QMenu(box_);
    // Deleted when closed; menu_ is a QPointer, so menu() then reads null.
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    // The point is taken when the menu opens, so deleting acts on the measurement under the
    // right-click, not where the mouse is later.
    const QPointF at = pictureAt(boxPoint);
    const int under = editor_.measurementAt(at, reach());
    QAction* remove = menu_->addAction(QStringLiteral("측정 삭제"));
    remove->setEnabled(under >= 0);
    // Deletion goes through the Edit tool: a press and release at the point select the measurement
    // under it, deleteSelected removes it, and startTool(Edit) leaves the Edit tool on with its
    // button checked.
    connect(remove, &QAction::triggered, this, [this, at] {
        editor_.setTool(MeasureEditor::Tool::Edit);
        editor_.press(at, reach());
        editor_.release(at);
        if (editor_.deleteSelected())
            commit();
        startTool(MeasureEditor::Tool::Edit);
    });
    connect(menu_->addAction(QStringLiteral("측정 끝")), &QAction::triggered, this, [this] { stopTool(); });
    menu_->popup(globalPoint);
}

bool PictureMeasureTool::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_)
        return false;
    // Checked before the active test so the strip keeps its place while no tool is on.
    if (event->type() == QEvent::Resize && strip_ && strip_->isVisible())
        placeStrip();
    // With no tool on, every event passes on to the box.
    if (!active_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        box_->setFocus(Qt::MouseFocusReason);
        if (mouse->button() == Qt::RightButton) {
            // A right press drops any unfinished draft before the menu opens.
            editor_.cancel();
            showMarks();
            openMenu(mouse->position(), mouse->globalPosition().toPoint());
        } else if (mouse->button() == Qt::LeftButton) {
            pressed_ = true;
            editor_.press(pictureAt(mouse->position()), reach());
            showMarks();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Moves are passed on while the left button is down or while the editor holds a draft
        // between presses; other moves are swallowed.
        if (pressed_ || editor_.draft()) {
            editor_.move(pictureAt(mouse->position()));
            showMarks();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left release ends a press; other releases are swallowed without effect.
        if (mouse->button() != Qt::LeftButton)
            return true;
        pressed_ = false;
        if (editor_.release(pictureAt(mouse->position())))
            commit();
        else
            showMarks();
        // With the Reference tool, every left release calls askReferenceLength, which asks only
        // when the editor hands over a reference line.
        if (editor_.tool() == MeasureEditor::Tool::Reference)
            askReferenceLength();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (editor_.finish())
            commit();
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            if (editor_.deleteSelected())
                commit();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (editor_.finish())
                commit();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            editor_.cancel();
            showMarks();
            return true;
        }
        // Keys other than those above reach the box.
        return false;
    }
    case QEvent::ContextMenu:
        // The right press has already opened the tool's menu; the ContextMenu event that follows
        // is swallowed.
        return true;
    default:
        return false;
    }
}

// Gathers every holder's picture and reads their overlays in one call, then sets each holder whose
// pictureKey was found; holders without a match keep the overlay they had.
void refreshMeasureMarks(Workstation& workstation, const QList<PictureBox*>& holders)
{
    QList<Picture> pictures;
    for (PictureBox* holder : holders)
        pictures << holder->picture();
    const QHash<QString, PictureOverlay> overlays = MeasuredPictures::overlaysOfKeys(workstation, pictures);
    for (PictureBox* holder : holders)
        if (const auto found = overlays.constFind(holder->picture().overlay().pictureKey); found != overlays.cend())
            holder->setOverlay(*found);
}

} // namespace ortivue
