/*
 * Builds the board's effects popup menu and the handlers behind it. Each of the seven effect
 * actions calls applyEffect with its effect, which BoardSlots applies to the selected slots. The
 * save, history, adjust and prior-study entries follow a separator. The history and prior-study
 * entries are enabled only when their link is set, and their handlers take the chart number from
 * the part of the first selected slot's name before its first '.'.
 */
#include "viewer/frmOrtivue.h"

#include "platform/ask/Asker.h"
#include "workstation/Workstation.h"

#include <QAction>
#include <QMenu>

// The board's effects menu and the save of the changed pictures.

namespace ortivue {

void frmOrtivue::buildEventMenu()
{
    EventMenu_ = new QMenu(QStringLiteral("효과주기"), this);
    EventMenu_->setObjectName(QStringLiteral("EventMenu"));
    // This table drives the object names, captions and effects; Restore is set apart by a
    // separator of its own.
    const struct {
        const char* name;
        const char* caption;
        BoardSlots::Effect effect;
    } items[] = {
        {"MenuUD", "상하 뒤집기", BoardSlots::Effect::Flip},     {"MenuLR", "좌우 뒤집기", BoardSlots::Effect::Mirror},
        {"MenuBW", "흑백으로", BoardSlots::Effect::Grey},        {"MenuNT", "네거티브", BoardSlots::Effect::Negative},
        {"MenuSP", "선명하게", BoardSlots::Effect::Sharpen},     {"MenuES", "엠보싱", BoardSlots::Effect::Emboss},
        {"MenuRP", "원래대로....", BoardSlots::Effect::Restore},
    };
    for (const auto& item : items) {
        if (item.effect == BoardSlots::Effect::Restore)
            EventMenu_->addSeparator();
        QAction* action = EventMenu_->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QLatin1String(item.name));
        // A copy is taken so that the lambda captures the effect by value.
        const BoardSlots::Effect effect = item.effect;
        connect(action, &QAction::triggered, this, [this, effect] { applyEffect(effect); });
    }
    EventMenu_->addSeparator();
    QAction* save = EventMenu_->addAction(QStringLiteral("저장"));
    save->setObjectName(QStringLiteral("MenuWT"));
    connect(save, &QAction::triggered, this, &frmOrtivue::saveSelected);
    QAction* history = EventMenu_->addAction(QStringLiteral("그림 이력"));
    history->setObjectName(QStringLiteral("MenuHistory"));
    // The enabled state is fixed when the menu is built and does not follow later changes to
    // links_.
    history->setEnabled(bool(links_.showPictureHistory));
    connect(history, &QAction::triggered, this, &frmOrtivue::showSelectedHistory);
    QAction* adjust = EventMenu_->addAction(QStringLiteral("조정"));
    adjust->setObjectName(QStringLiteral("MenuAdjust"));
    connect(adjust, &QAction::triggered, this, &frmOrtivue::adjustSelected);
    QAction* prior = EventMenu_->addAction(QStringLiteral("이전 검사 불러오기"));
    prior->setObjectName(QStringLiteral("MenuPriorStudies"));
    prior->setEnabled(bool(links_.showPriorStudies));
    connect(prior, &QAction::triggered, this, &frmOrtivue::showPriorStudies);
}

void frmOrtivue::showPriorStudies()
{
    if (!links_.showPriorStudies)
        return;
    const QList<int> selected = rules_->selectedSlots();
    // E.g. a name of 1234.front gives 1234; a name with no '.' is used whole. With no selection,
    // or an empty name, the user is asked for a chart number.
    QString chartNo = selected.isEmpty() ? QString() : rules_->name(selected.first()).trimmed().section(u'.', 0, 0);
    if (chartNo.isEmpty()) {
        const std::optional<QString> typed = workstation_.asker().input(
            InputRequest{QStringLiteral("챠트번호를 넣으세요."), QStringLiteral("이전 검사 불러오기"), {}});
        // A cancelled or blank input ends without calling the link.
        if (!typed || typed->trimmed().isEmpty())
            return;
        chartNo = typed->trimmed();
    }
    links_.showPriorStudies(chartNo);
}

void frmOrtivue::showSelectedHistory()
{
    const QList<int> selected = rules_->selectedSlots();
    // The same message covers both no selection and an unset link.
    if (selected.isEmpty() || !links_.showPictureHistory) {
        workstation_.asker().tell(QStringLiteral("이력을 볼 그림을 선택하세요."), QStringLiteral("그림 이력"),
                                  AskIcon::Information);
        return;
    }
    // Filed pictures are named "<chart number>.<picture name>".
    const QString name = rules_->name(selected.first()).trimmed();
    // The chart number and the title file path of the first selected picture are handed on.
    links_.showPictureHistory(name.section(u'.', 0, 0), rules_->titleFile(name));
}

void frmOrtivue::applyEffect(BoardSlots::Effect effect)
{
    // BoardSlots applies the effect to the selected slots; this only forwards the request.
    rules_->applyToSelected(effect);
}

void frmOrtivue::saveSelected()
{
    // The asker is passed so that BoardSlots can report to the user on the save.
    rules_->saveSelected(workstation_.asker());
}

} // namespace ortivue
