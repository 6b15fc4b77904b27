/*
 * Fills a list-box adapter from a named collection that is indexed from one and selects the entry
 * matching a current name.
 */
#include "camera/FillCombo.h"

namespace ortivue {

ChoiceList::~ChoiceList() = default;

void FillCombo(ChoiceList& list, const NamedCollection& collection, const QString& current)
{
    list.clear();
    if (collection.count() <= 0) {
        list.addItem(QStringLiteral("n/a"));
        list.setEnabled(false);
        list.setCurrentIndex(0);
        return;
    }
    for (int i = 1; i <= collection.count(); ++i)
        list.addItem(collection.item(i));
    const int position = collection.position(current);
    // Collection positions start at 1 and list indexes at 0, so a name at position 3 selects entry
    // 2; a position of 0 or below selects the first entry.
    list.setCurrentIndex(position > 0 ? position - 1 : 0);
    list.setEnabled(true);
}

} // namespace ortivue
