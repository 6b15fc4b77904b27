/*
 * Fills the bookmark list from the register's bookmark file names for the selected chart and
 * visit, turning each name into a path under the configured picture folder.
 */
#include "capture/BookmarkSearch.h"

#include "platform/db/DbErrorMessage.h"
#include "capture/BookmarkList.h"
#include "platform/ask/Asker.h"
#include "records/PictureFileName.h"
#include "records/VisitRegister.h"
#include "workstation/Class_Setup.h"
#include "workstation/Workstation.h"

namespace ortivue {

bool BookMark_Search(Workstation& workstation, BookmarkList& list)
{
    // Clearing comes first, so a blank chart number or a register error leaves the list empty on
    // its first page.
    list.clear();
    const QString chartNo = workstation.program.Sel_ChtNo.trimmed();
    if (chartNo.isEmpty())
        return true;
    QStringList fileNames;
    DbError error;
    VisitRegister visits(workstation.db(), workstation.currentSetup().Path_ChartGrp());
    if (!visits.bookmarkFileNames(chartNo, workstation.program.Sel_Ymd, fileNames, error)) {
        workstation.asker().tell(dbErrorMessage(error));
        return false;
    }
    const QString folder = workstation.Setup(40);
    for (const QString& name : fileNames)
        if (const QString path = pictureFilePath(folder, name); !path.isEmpty())
            list.append(path);
    return true;
}

} // namespace ortivue
