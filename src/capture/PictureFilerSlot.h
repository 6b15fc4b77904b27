#pragma once

// The filer's own record of a slot on its way into the register, shared by the filer's files.

#include "capture/PictureFiler.h"
#include "history/FileContent.h"
#include "platform/picture/Picture.h"

#include <QByteArray>
#include <QString>

namespace ortivue {

// The register rows of one slot: the picture row and, when the slot has a small title of its
// own, the title link.
struct PictureFiler::SlotRows {
    QString chartNo;
    QString ymd;
    int number = 0;
    QString pictureName;
    QString memo;
    QString largeTitle;
    QString smallTitle;
    QString patientName;
    QString linkTitle; // empty: no title link
    QList<int> teeth;  // FDI numbers
    double devicePixelMm = 0; // the taking camera's pixel size, 0 for none

    QString key() const { return ymd + u'^' + chartNo + u'^' + QString::number(number); }
    QString linkKey() const { return chartNo + u'.' + pictureName; }
};

// A slot on its way into the register: its rows, its written file, and how it went.
struct PictureFiler::PreparedSlot {
    SlotRows rows;
    bool kept = false;       // keeps its name and number; its file was replaced in place
    bool ready = false;      // its file is written and its rows are still to be recorded
    bool untouched = false;  // a kept picture whose file already held its bytes: nothing written
    QByteArray temporaryFile; // a new picture's file until it gets its name
    QByteArray claimedPath;   // the name it got in the transaction under way
    QString keptPath;         // a kept picture's file
    FileContent recorded;     // a kept picture's file as the register knows it
    FileContent before;       // a kept picture's earlier file, kept as a version
    FileContent after;        // the file as written
    Picture picture;
    SlotFiling filing;
};

} // namespace ortivue
