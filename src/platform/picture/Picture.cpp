#include "platform/picture/Picture.h"

namespace ortivue {

bool Picture::samePictureAs(const Picture& other) const
{
    if (!holdsPicture() || !other.holdsPicture())
        return false;
    return image_.cacheKey() == other.image_.cacheKey();
}

} // namespace ortivue
