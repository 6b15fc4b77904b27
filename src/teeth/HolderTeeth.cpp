#include "teeth/HolderTeeth.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "teeth/ToothNumberingSetting.h"
#include "teeth/ToothTags.h"
#include "widgets/PictureBox.h"
#include "workstation/Class_Setup.h"
#include "workstation/RegisterColumns.h"
#include "workstation/TextWidth.h"
#include "workstation/Workstation.h"

#include <QLabel>

namespace ortivue {

void showTeethLabel(PictureBox* holder, const QString& text)
{
    auto* label = holder->findChild<QLabel*>(QStringLiteral("teethLabel"), Qt::FindDirectChildrenOnly);
    if (text.isEmpty()) {
        if (label)
            label->hide();
        return;
    }
    if (!label) {
        label = new QLabel(holder);
        label->setObjectName(QStringLiteral("teethLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A palette, not a style sheet: a sheet gives each label a style of its own and a
        // polish of its own later on, which repaints the holder's pictures a second time.
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        colours.setColor(QPalette::Window, QColor(0, 60, 120, 190));
        label->setPalette(colours);
        label->setAutoFillBackground(true);
        label->setContentsMargins(3, 0, 3, 0);
        label->ensurePolished();
    }
    label->setText(text);
    label->adjustSize();
    label->resize(qMin(label->width(), holder->width()), label->height());
    label->move(0, holder->height() - label->height());
    label->show();
    label->raise();
}

void showHoldersTeeth(Workstation& workstation, const QList<PictureBox*>& holders)
{
    QStringList keys;
    for (PictureBox* holder : holders)
        if (holder->holdsPicture() && !holder->picture().overlay().pictureKey.isEmpty())
            keys << Str_Cut(holder->picture().overlay().pictureKey, kRegisterKeyWidth);
    QHash<QString, QList<int>> teeth;
    if (!keys.isEmpty()) {
        DbError error;
        auto connection = workstation.db().open(workstation.currentSetup().Path_ChartGrp(), DbAccess::ReadOnly,
                                                DbTables::Register, error);
        // A register that cannot be read shows the pictures without their teeth.
        if (connection)
            ToothTags::tagsOfMany(*connection, keys, teeth, error);
    }
    // The numbering setting is a file read: only when there are teeth to show.
    const ToothNumber::Numbering numbering =
        teeth.isEmpty() ? ToothNumber::Numbering::Fdi : toothNumbering(workstation);
    for (PictureBox* holder : holders) {
        const QString key = Str_Cut(holder->picture().overlay().pictureKey, kRegisterKeyWidth);
        const QList<int> tagged = holder->holdsPicture() && !key.isEmpty() ? teeth.value(key) : QList<int>();
        showTeethLabel(holder, tagged.isEmpty() ? QString() : teethCaption(tagged, numbering));
    }
}

} // namespace ortivue
