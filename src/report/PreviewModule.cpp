/*
 * Maps a zoom index to a preview setting through one table, kChoices. The table's order is both
 * the order of the entries zoomEntries lists and the meaning of each index SetPreviewZoom takes,
 * so the list and the index agree only while both read this one table.
 */
#include "report/PreviewModule.h"

#include "widgets/SheetPreviewView.h"

namespace ortivue::PreviewModule {

namespace {

// One row of the zoom list: percentage is read only for Percentage rows, and across and down only
// for MultiplePages rows; the rest stay zero.
struct ZoomChoice {
    const char* entry;
    SheetPreviewView::ViewKind kind;
    int percentage;
    int across;
    int down;
};

constexpr ZoomChoice kChoices[] = {
    {"200%", SheetPreviewView::Percentage, 200, 0, 0},        {"150%", SheetPreviewView::Percentage, 150, 0, 0},
    {"100%", SheetPreviewView::Percentage, 100, 0, 0},        {"75%", SheetPreviewView::Percentage, 75, 0, 0},
    {"50%", SheetPreviewView::Percentage, 50, 0, 0},          {"25%", SheetPreviewView::Percentage, 25, 0, 0},
    {"10%", SheetPreviewView::Percentage, 10, 0, 0},          {"Page Width", SheetPreviewView::PageWidth, 0, 0, 0},
    {"Page Height", SheetPreviewView::PageHeight, 0, 0, 0},   {"Whole Page", SheetPreviewView::WholePage, 0, 0, 0},
    {"Two Pages", SheetPreviewView::MultiplePages, 0, 2, 1},  {"Three Pages", SheetPreviewView::MultiplePages, 0, 3, 1},
    {"Four Pages", SheetPreviewView::MultiplePages, 0, 2, 2}, {"Six Pages", SheetPreviewView::MultiplePages, 0, 3, 2},
};

} // namespace

QStringList zoomEntries()
{
    QStringList entries;
    for (const ZoomChoice& choice : kChoices)
        entries.append(QString::fromLatin1(choice.entry));
    return entries;
}

void SetPreviewZoom(SheetPreviewView& preview, qint16 index)
{
    // The range check keeps out negative and too-large indices: index 12 passes and asks for two
    // pages across by two down, while index 14 returns with the preview unchanged.
    if (index < 0 || index >= qint16(std::size(kChoices)))
        return;
    const ZoomChoice& choice = kChoices[index];
    if (choice.kind == SheetPreviewView::Percentage)
        preview.setPercentageView(choice.percentage);
    else if (choice.kind == SheetPreviewView::MultiplePages)
        preview.setMultiplePages(choice.across, choice.down);
    else
        preview.setViewKind(choice.kind);
}

} // namespace ortivue::PreviewModule
