/*
 * Shows a sheet's pages in a scroll area whose inner canvas paints pages from `pageCurrent_`
 * onwards, one at a time or in a grid when several pages are shown. `pageScale` derives pixels per
 * point from the view kind, the viewport, the logical DPI and the double zoom. `relayoutCanvas`
 * sizes the canvas from that scale. `pagePicture` paints each page once per scale into
 * `pagePictures_`, which is emptied whenever the scale changes or a sheet is attached.
 */
#include "widgets/SheetPreviewView.h"

#include <QPaintEvent>
#include <QPainter>

namespace ortivue {

namespace {

// Also the margin from which `pageScale` subtracts room.
constexpr int kGap = 12; // pixels round and between pages

} // namespace

// The pages on screen, side by side and row under row.
class SheetPreviewView::Canvas : public QWidget {
public:
    explicit Canvas(SheetPreviewView& view)
        : view_(view)
    {
    }

    QSize pageSizePixels() const
    {
        const double scale = view_.pageScale();
        const QSizeF paper = view_.layout_ ? view_.layout_->paperSize() : view_.paper_;
        // Uses the layout's paper when there is a layout. For example, 600x800 points at scale 0.5
        // give 300x400 pixels.
        return QSize(qRound(paper.width() * scale), qRound(paper.height() * scale));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        // With no layout, or a layout reporting an error, only the grey background is shown.
        if (!view_.layout_ || !view_.layout_->error().isEmpty())
            return;
        const QSize page = pageSizePixels();
        const int across = view_.viewKind_ == MultiplePages ? view_.pagesAcross_ : 1;
        for (int i = 0; i < view_.pagesPerScreen(); ++i) {
            // `pageCurrent_` is 1-based while page indexes are 0-based; the loop stops after the
            // last page.
            const int index = view_.pageCurrent_ - 1 + i;
            if (index >= view_.pageCount())
                break;
            // Cell `i` lies in column i % across and row i / across. With two across, i = 3 lands
            // in column 1, row 1, at x = 12 + (w + 12).
            const QPoint at(kGap + (i % across) * (page.width() + kGap), kGap + (i / across) * (page.height() + kGap));
            // The shadow is offset 3 pixels down and right, under the page picture.
            painter.fillRect(QRect(at + QPoint(3, 3), page), QColor(64, 64, 64));
            painter.drawImage(at, view_.pagePicture(index));
        }
    }

private:
    SheetPreviewView& view_;
};

SheetPreviewView::SheetPreviewView(QWidget* parent)
    : QScrollArea(parent)
    , canvas_(new Canvas(*this))
{
    setWidget(canvas_);
    // The canvas keeps the size `relayoutCanvas` gives it, so larger pages scroll instead of
    // shrinking.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

SheetPreviewView::~SheetPreviewView() = default;

void SheetPreviewView::attach(const Sheet* sheet)
{
    sheet_ = sheet;
    // A new layout is built from the sheet and the current paper, and the cached pictures of the
    // old one are discarded.
    layout_ = sheet ? std::make_unique<SheetLayout>(*sheet, paper_) : nullptr;
    pictureCache_.clear();
    dropPictures();
    // With no pages the current page stays at 1.
    if (pageCurrent_ > pageCount())
        pageCurrent_ = qMax(1, pageCount());
    relayoutCanvas();
}

void SheetPreviewView::setPaperSize(QSizeF points)
{
    paper_ = points;
    // Re-attaching the same sheet rebuilds the layout on the new paper.
    attach(sheet_);
}

int SheetPreviewView::pageCount() const
{
    return layout_ ? layout_->pageCount() : 0;
}

void SheetPreviewView::setPageCurrent(int page)
{
    const int clamped = qBound(1, page, qMax(1, pageCount()));
    // Nothing is emitted when the page does not change.
    if (clamped == pageCurrent_)
        return;
    pageCurrent_ = clamped;
    canvas_->update();
    emit pageChanged(pageCurrent_);
}

void SheetPreviewView::setPercentageView(int percentage)
{
    viewKind_ = Percentage;
    percentage_ = qBound(1, percentage, 1000);
    zoomed_ = false;
    relayoutCanvas();
}

void SheetPreviewView::setViewKind(ViewKind kind)
{
    viewKind_ = kind;
    zoomed_ = false;
    relayoutCanvas();
}

void SheetPreviewView::setMultiplePages(int across, int down)
{
    viewKind_ = MultiplePages;
    pagesAcross_ = qMax(1, across);
    pagesDown_ = qMax(1, down);
    zoomed_ = false;
    relayoutCanvas();
}

void SheetPreviewView::setZoomState(int state)
{
    // Only 3 has an effect, and it toggles the zoom; any other value, 0 included, leaves the zoom
    // as it is.
    if (state != 3)
        return;
    zoomed_ = !zoomed_;
    relayoutCanvas();
}

double SheetPreviewView::pageScale() const
{
    // Pixels per point at 100 %. At 96 DPI this is 1.333, so the default of 75 % gives a scale of
    // 1.0.
    const double hundred = logicalDpiX() / 72.0;
    const QSizeF paper = layout_ ? layout_->paperSize() : paper_;
    const QSize room = viewport()->size() - QSize(2 * kGap, 2 * kGap);
    const double byWidth = qMax(1, room.width()) / paper.width();
    const double byHeight = qMax(1, room.height()) / paper.height();
    double scale = hundred * 0.75;
    switch (viewKind_) {
    case WholePage:
        scale = qMin(byWidth, byHeight);
        break;
    case Percentage:
        scale = hundred * percentage_ / 100.0;
        break;
    case PageWidth:
        scale = byWidth;
        break;
    case PageHeight:
        scale = byHeight;
        break;
    case MultiplePages:
        // The inner gaps are taken from the room first. For example, a room 1000 wide, two pages
        // across and 500-point paper give (1000 - 12) / 1000 = 0.988.
        scale = qMin((room.width() - (pagesAcross_ - 1) * kGap) / (pagesAcross_ * paper.width()),
                     (room.height() - (pagesDown_ - 1) * kGap) / (pagesDown_ * paper.height()));
        break;
    }
    // The scale never drops below 0.05 and is doubled while zoomed.
    return qMax(0.05, scale) * (zoomed_ ? 2 : 1);
}

const QImage& SheetPreviewView::pagePicture(int pageIndex)
{
    const double scale = pageScale();
    // A changed scale discards every painted page. This is checked on each call, so a resize that
    // changes the scale repaints lazily.
    if (!qFuzzyCompare(scale, picturesScale_))
        dropPictures();
    picturesScale_ = scale;
    auto it = pagePictures_.find(pageIndex);
    if (it != pagePictures_.end())
        return *it;
    QImage image(canvas_->pageSizePixels(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    // Called only while `layout_` is set, which requires a sheet. The painter's scale lets the
    // page be painted in points.
    paintSheetPage(painter, *sheet_, *layout_, pageIndex, scale, &pictureCache_);
    painter.end();
    return *pagePictures_.insert(pageIndex, image);
}

void SheetPreviewView::relayoutCanvas()
{
    const QSize page = canvas_->pageSizePixels();
    const int across = viewKind_ == MultiplePages ? pagesAcross_ : 1;
    const int down = viewKind_ == MultiplePages ? pagesDown_ : 1;
    // For example, pages of 300x400 shown two across and one down make a canvas of 12 + 2 * 312 =
    // 636 by 12 + 412 = 424.
    canvas_->resize(kGap + across * (page.width() + kGap), kGap + down * (page.height() + kGap));
    canvas_->update();
}

void SheetPreviewView::dropPictures()
{
    pagePictures_.clear();
    // A scale of 0 means no pictures have been painted at any scale.
    picturesScale_ = 0;
}

void SheetPreviewView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A percentage view's scale ignores the viewport size, so only the other kinds lay out again.
    if (viewKind_ != Percentage)
        relayoutCanvas();
}

} // namespace ortivue
