#pragma once

#include <QList>
#include <QString>

namespace ortivue {

class Workstation;

struct SetupField {
    int code = 0;
    QString value;
};

// Writes the settings form's fields into the current setup database, field by field
// in the given order, then reloads every store. A missing setup database is made when
// the user agrees; answers false when it is not there or cannot be opened (the user has
// been asked or told). A failure part-way is passed over, the rows written before it
// stay, and the stores are reloaded as usual.
bool saveSetupFields(Workstation& workstation, const QList<SetupField>& fields);

// The value a field is stored with: cut to 50 bytes; the quality factor held to
// 2..255; the start-up switch "YES" or one blank.
QString storedSetupValue(int code, const QString& text);

} // namespace ortivue
