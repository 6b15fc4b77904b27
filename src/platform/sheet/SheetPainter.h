#pragma once

#include "platform/sheet/SheetLayout.h"

#include <QHash>
#include <QImage>

class QPainter;

namespace ortivue {

// Pictures of picture cells scaled to the size they are painted at. A page painted
// again at the same size reuses them, so a picture is scaled once per zoom.
class SheetPictureCache {
public:
    QImage scaled(const QImage& picture, QSize size);
    void clear() { entries_.clear(); }

private:
    struct Entry {
        QSize size;
        QImage image;
    };
    QHash<qint64, Entry> entries_; // by the source picture's cache key
};

// Paints one page of a laid-out sheet. The painter's coordinates are points from the
// paper's top-left corner; `pixelsPerPoint` is the device resolution the pictures are
// scaled for (the painter's own scale for a screen, the print resolution for paper).
void paintSheetPage(QPainter& painter, const Sheet& sheet, const SheetLayout& layout, int pageIndex,
                    double pixelsPerPoint, SheetPictureCache* cache = nullptr);

} // namespace ortivue
