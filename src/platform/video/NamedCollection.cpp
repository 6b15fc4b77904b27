/*
 * Maps 1-based positions to names and back; positions outside 1..count give an empty name, and an
 * absent name gives -1.
 */
#include "platform/video/NamedCollection.h"

namespace ortivue {

QString NamedCollection::item(int position) const
{
    if (position < 1 || position > count())
        return {};
    return names_.at(position - 1);
}

int NamedCollection::position(const QString& name) const
{
    const auto index = names_.indexOf(name);
    return index < 0 ? -1 : static_cast<int>(index) + 1;
}

} // namespace ortivue
