/*
 * Shows the user a notice, once for each folder, when previews cannot be stored there, and hooks
 * that notice to the preview maker's signal. The set of folders already told lives on the
 * Workstation, so it lasts as long as that object does.
 */
#include "workstation/PreviewFolderNotice.h"

#include "platform/ask/Asker.h"
#include "platform/picture/PreviewMaker.h"
#include "workstation/Workstation.h"

#include <QDir>

namespace ortivue {

void tellPreviewFolderUnwritable(Workstation& workstation, const QString& folder)
{
    if (workstation.previewFoldersToldUnwritable.contains(folder))
        return;
    workstation.previewFoldersToldUnwritable.insert(folder);
    workstation.asker().tell(QStringLiteral("미리보기 그림을 저장할 수 없습니다:\n%1\n"
                                            "그림 목록은 그대로 보이지만 원본 그림을 읽어 보이므로 느릴 수 있습니다.")
                                 .arg(QDir::toNativeSeparators(folder)),
                             QStringLiteral("미리보기"), AskIcon::Information);
}

void tellWhenPreviewsUnavailable(Workstation& workstation, PreviewMaker& previews)
{
    // The connection's context object is `previews`, so the connection ends when `previews` is
    // destroyed. The lambda holds `workstation` by reference, so the workstation must outlive
    // `previews`.
    QObject::connect(&previews, &PreviewMaker::previewsUnavailable, &previews,
                     [&workstation](const QString& folder) { tellPreviewFolderUnwritable(workstation, folder); });
}

} // namespace ortivue
