#pragma once

#include "platform/video/NamedCollection.h"

namespace ortivue {

// The few things a device list box must do; the dialogs adapt their combo boxes to it.
class ChoiceList {
public:
    virtual ~ChoiceList();
    virtual void clear() = 0;
    virtual void addItem(const QString& text) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setCurrentIndex(int index) = 0;
};

// Fills a device list from a collection and selects the current name. An empty collection
// gives the single disabled entry "n/a"; the list is disabled before an entry is selected
// and enabled only after, so that filling never passes a choice on to the device.
void FillCombo(ChoiceList& list, const NamedCollection& collection, const QString& current);

} // namespace ortivue
