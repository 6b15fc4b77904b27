#pragma once

#include "platform/picture/PictureSizeCheck.h"
#include "platform/sheet/Sheet.h"

#include <QString>

namespace ortivue {

// Sheets with their data in our own file: UTF-8 JSON, marked with the format name and
// its version, pictures as embedded JPEG (or, in hand-made files, as JPEG, PNG or BMP
// files beside the sheet file named by a plain file name).
//
// {"format": "ortivue-sheet", "version": 1, "maxCols": 5, "maxRows": 38,
//  "defaultFont": {"name": "MS Sans Serif", "size": 8},
//  "colWidths": {"1": 5.62}, "rowHeights": {"6": 174.75},
//  "blockMode": false, "block": {"col": 1, "row": 1, "col2": 5, "row2": 38},
//  "print": {"colHeaders": false, ..., "range": 0, "pageFrom": 1, "pageTo": 1,
//            "marginLeft": 720, ..., "orientation": 1},
//  "cells": [{"row": 2, "col": 3, "text": "...", "font": "굴림체", "size": 14, "bold": true,
//             "align": "center", "valign": "center", "shade": 224, "border": false,
//             "picture": {"jpeg": "<base64>"} or {"file": "left.jpg"}}]}
class SheetFile {
public:
    static constexpr int kVersion = 1;

    // Writes under a temporary name and renames, so an old file stays whole until the
    // new one is complete. Answers an error text naming the file, or empty.
    static QString save(const Sheet& sheet, const QString& path);
    // Reads the whole file into `out`; on any fault (damaged, another version, a
    // missing, damaged or unreadable picture, a size past the sheet limits) `out` is left
    // as it was and the answer names the file and the fault. Pictures are decoded by the
    // strict decoders under `pictureMemoryLimit`, each and all together; a picture file
    // must be a regular file beside the sheet, not a link.
    static QString load(const QString& path, Sheet& out, qint64 pictureMemoryLimit = kDefaultPictureMemoryLimit);
};

} // namespace ortivue
