/*
 * Loads a title folder's entry at the box's size in device pixels through loadForHolder, with
 * `previews` making any stored preview it lacks, and puts it in the box only when the load reports
 * no error.
 */
#include "viewer/TitlePreview.h"

#include "platform/picture/PictureBatchLoad.h"
#include "records/PictureFileName.h"
#include "widgets/PictureBox.h"

namespace ortivue {

void previewTitleFile(PictureBox* box, const QString& titleFolder, const QString& entry, PreviewMaker& previews)
{
    const QString path = pictureFilePath(titleFolder, entry.trimmed());
    if (path.isEmpty())
        return;
    const LoadedPicture loaded =
        loadForHolder(path, box->size() * box->devicePixelRatioF(), kDefaultPictureMemoryLimit, &previews);
    if (loaded.error == 0)
        box->setPicture(loaded.picture);
}

} // namespace ortivue
