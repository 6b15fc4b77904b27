#include "widgets/CommandButton.h"

#include <QPushButton>

namespace ortivue {

QPushButton* commandButton(QWidget* parent, const QString& text, const QString& name, QRect place)
{
    auto* command = new QPushButton(text, parent);
    command->setObjectName(name);
    command->setGeometry(place);
    command->setAutoDefault(false);
    return command;
}

} // namespace ortivue
