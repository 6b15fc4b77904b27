#pragma once

#include "platform/picture/ViewRecipe.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace ortivue {

class AdjustPanel;
class PictureBox;
class Workstation;

// Ties the adjustment panel to the holders of filed pictures (the board's selected slots, the
// enlarged viewer's box, the capture window's large view): every change shows at once in
// them, a settled change is saved as the picture's next recipe version, and a recipe that
// cannot be saved is told and the last saved one shown again.
class PictureAdjuster : public QObject {
    Q_OBJECT

public:
    struct Target {
        QPointer<PictureBox> box;
        QString path; // the filed picture's file
    };

    PictureAdjuster(Workstation& workstation, AdjustPanel& panel, QObject* parent = nullptr);

    // The panel of `owner` opened (or raised) on `targets`; with none, `noneChosen` is told.
    static void openFor(Workstation& workstation, QWidget& owner, const QList<Target>& targets,
                        const QString& noneChosen);

    // The pictures the panel adjusts; the panel starts from the first one's saved recipe.
    void setTargets(const QList<Target>& targets);
    const QList<Target>& targets() const { return targets_; }

private:
    void show(const ViewRecipe& recipe, bool original = false);
    void save(const ViewRecipe& recipe);
    void savePreset(const ViewRecipe& recipe);

    Workstation& workstation_;
    AdjustPanel& panel_;
    QList<Target> targets_;
    QList<ViewRecipe> saved_; // per target, the recipe in force
};

} // namespace ortivue
