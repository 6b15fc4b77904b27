#include "viewer/TitlePreview.h"

#include "platform/picture/PictureFile.h"
#include "records/PictureFileName.h"
#include "widgets/PictureBox.h"

namespace ortivue {

void previewTitleFile(PictureBox* box, const QString& titleFolder, const QString& entry)
{
    Picture picture;
    const QString path = pictureFilePath(titleFolder, entry.trimmed());
    if (!path.isEmpty() && loadPictureFile(path, picture) == 0)
        box->setPicture(picture);
}

} // namespace ortivue
