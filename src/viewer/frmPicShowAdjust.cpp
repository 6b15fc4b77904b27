// The enlarged viewer's way into the adjustment panel: the pictures it shows, adjusted where
// they are shown and saved as their filed files' recipes.
#include "viewer/PicShowLayout.h"
#include "viewer/PictureAdjuster.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"

namespace ortivue {

void frmPicShow::adjustShown()
{
    // A slideshow changes its pictures by itself: nothing stays to adjust.
    if (sequence_ || !interaction_)
        return;
    QList<PictureAdjuster::Target> targets;
    const auto add = [&](int index) {
        const QString file = files_.value(index);
        PictureBox* box = Leadshow_[static_cast<size_t>(index)];
        if (!file.isEmpty() && box->holdsPicture())
            targets.append({box, file});
    };
    if (enlarged_) {
        add(enlargedIndex_);
    } else {
        for (int k = 0; k < count() && k < PicShowLayout::kMaxPictures; ++k)
            add(k);
    }
    PictureAdjuster::openFor(workstation_, *this, targets, QStringLiteral("조정할 저장된 그림이 없습니다."));
}

} // namespace ortivue
