#pragma once

#include <QStringList>
#include <QtGlobal>

namespace ortivue {

class SheetPreviewView;

// The print preview's zoom choices, kept by index in GlobalModule::PreviewZoomIndex.
namespace PreviewModule {

inline constexpr qint16 kDefaultZoomIndex = 3; // 75 %, chosen at every preview load

// The entries of the page setup's zoom list, in index order.
QStringList zoomEntries();

// Turns a zoom index 0..13 into the preview's view settings; any other index changes
// nothing.
void SetPreviewZoom(SheetPreviewView& preview, qint16 index);

} // namespace PreviewModule

} // namespace ortivue
