#pragma once

#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/SheetPainter.h"

#include <QHash>
#include <QImage>
#include <QScrollArea>
#include <memory>

namespace ortivue {

// Shows the printed pages of a sheet, one or several at a time, at a chosen zoom.
// Pages are painted into pictures once per zoom and reused on every repaint.
class SheetPreviewView : public QScrollArea {
    Q_OBJECT

public:
    // The view kinds keep the numbers that the preview settings use.
    enum ViewKind { WholePage = 0, Percentage = 2, PageWidth = 3, PageHeight = 4, MultiplePages = 5 };

    explicit SheetPreviewView(QWidget* parent = nullptr);
    ~SheetPreviewView() override;

    // Attaches the view to a sheet and lays it out again (after its margins or
    // orientation changed). The sheet must outlive the view or be detached with nullptr.
    void attach(const Sheet* sheet);
    const Sheet* sheet() const { return sheet_; }
    // The paper the sheet is laid out on (portrait, points).
    void setPaperSize(QSizeF points);
    QSizeF paperSize() const { return paper_; }

    int pageCount() const;
    int pageCurrent() const { return pageCurrent_; }
    // Clamped to the pages there are.
    void setPageCurrent(int page);
    // How many pages the view shows at once.
    int pagesPerScreen() const { return viewKind_ == MultiplePages ? pagesAcross_ * pagesDown_ : 1; }

    ViewKind viewKind() const { return viewKind_; }
    int zoomPercentage() const { return percentage_; }
    int pagesAcross() const { return pagesAcross_; }
    int pagesDown() const { return pagesDown_; }
    void setPercentageView(int percentage);
    void setViewKind(ViewKind kind);
    void setMultiplePages(int across, int down);
    // Zoom state 3 enlarges the pages to twice their size; setting it again returns to
    // the view kind's own size.
    int zoomState() const { return zoomed_ ? 3 : 0; }
    void setZoomState(int state);

    // Screen pixels per point the pages are painted at now.
    double pageScale() const;
    // The page pictures painted so far at the current zoom (for checks of the cache).
    int paintedPageCount() const { return int(pagePictures_.size()); }

signals:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Canvas;
    friend class Canvas;

    const QImage& pagePicture(int pageIndex);
    void relayoutCanvas();
    void dropPictures();

    const Sheet* sheet_ = nullptr;
    QSizeF paper_ = kA4Points;
    std::unique_ptr<SheetLayout> layout_;
    Canvas* canvas_;
    int pageCurrent_ = 1;
    ViewKind viewKind_ = Percentage;
    int percentage_ = 75;
    int pagesAcross_ = 1;
    int pagesDown_ = 1;
    bool zoomed_ = false;
    double picturesScale_ = 0;
    QHash<int, QImage> pagePictures_;
    SheetPictureCache pictureCache_;
};

} // namespace ortivue
