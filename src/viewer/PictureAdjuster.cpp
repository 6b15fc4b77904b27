/*
 * Connects an AdjustPanel to a list of picture boxes: live panel changes are shown in the boxes,
 * settled changes are saved per picture, holding the original shows each box with a default
 * recipe, and named presets are stored. setTargets must come first: it loads each target's stored
 * recipe into saved_, kept index-aligned with targets_, and seeds the panel from the first. When a
 * save fails, save puts that box back on its saved_ recipe and resets the panel. openFor reuses an
 * adjuster already parented under the panel, so one panel keeps one adjuster and one set of
 * connections.
 */
#include "viewer/PictureAdjuster.h"

#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "platform/ask/Asker.h"
#include "widgets/AdjustPanel.h"
#include "widgets/AdjustPanelWindow.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

namespace ortivue {

namespace {
const QString kTitle = QStringLiteral("조정");
} // namespace

PictureAdjuster::PictureAdjuster(Workstation& workstation, AdjustPanel& panel, QObject* parent)
    : QObject(parent)
    , workstation_(workstation)
    , panel_(panel)
{
    // recipeChanged only repaints the boxes; nothing is written until recipeSettled arrives.
    connect(&panel_, &AdjustPanel::recipeChanged, this, [this](const ViewRecipe& recipe) { show(recipe); });
    connect(&panel_, &AdjustPanel::recipeSettled, this, [this](const ViewRecipe& recipe) { save(recipe); });
    // While held, boxes show a default ViewRecipe; on release they show the panel's current recipe
    // again.
    connect(&panel_, &AdjustPanel::originalHeld, this, [this](bool held) { show(panel_.recipe(), held); });
    connect(&panel_, &AdjustPanel::presetSaveAsked, this, [this](const ViewRecipe& recipe) { savePreset(recipe); });
}

void PictureAdjuster::setTargets(const QList<Target>& targets)
{
    targets_ = targets;
    // saved_ is rebuilt in the order of targets_, so saved_[i] belongs to targets_[i]; save and
    // the failure path rely on that index match.
    saved_.clear();
    const PictureHistory history = PictureHistory::of(workstation_);
    const PictureRecipes recipes(history);
    QString problem;
    for (const Target& target : targets_) {
        StoredRecipe stored;
        // The load's result and problem are not reported here; whatever stored.recipe holds
        // afterwards is appended, so every target gets an entry and the lists stay aligned.
        recipes.load(target.path, stored, problem);
        saved_ << stored.recipe;
    }
    panel_.setPresets(recipes.presets(problem));
    // value(0) gives a default ViewRecipe when the list is empty.
    panel_.setRecipe(saved_.value(0));
    show(panel_.recipe());
}

void PictureAdjuster::show(const ViewRecipe& recipe, bool original)
{
    for (const Target& target : std::as_const(targets_)) {
        // Boxes already destroyed (the QPointer reads null) or holding no picture are skipped.
        if (!target.box || !target.box->holdsPicture())
            continue;
        Picture picture = target.box->picture();
        picture.setRecipe(original ? ViewRecipe{} : recipe);
        target.box->setPicture(picture);
        target.box->repaint();
    }
}

void PictureAdjuster::save(const ViewRecipe& recipe)
{
    PictureHistory history = PictureHistory::of(workstation_);
    PictureRecipes recipes(history);
    QStringList problems;
    for (int i = 0; i < targets_.size(); ++i) {
        const Target& target = targets_[i];
        if (!target.box || !target.box->holdsPicture())
            continue;
        QString problem;
        const auto result = recipes.save(target.path, recipe, target.box->picture().size(), problem);
        // Unchanged counts as success, so the recipe becomes the one in force for that target.
        if (result == PictureRecipes::SaveResult::Saved || result == PictureRecipes::SaveResult::Unchanged) {
            saved_[i] = recipe;
            continue;
        }
        problems << problem;
        // The last saved recipe stays in force, and is what the holder shows.
        Picture picture = target.box->picture();
        picture.setRecipe(saved_[i]);
        target.box->setPicture(picture);
    }
    if (!problems.isEmpty()) {
        // The panel goes back to the first target's recipe in force, even when only a later target
        // failed.
        panel_.setRecipe(saved_.value(0));
        // Several targets failing for the same reason give one line in the message.
        problems.removeDuplicates();
        workstation_.asker().tell(problems.join(u'\n'), kTitle, AskIcon::Warning);
    }
}

void PictureAdjuster::savePreset(const ViewRecipe& recipe)
{
    const auto name = workstation_.asker().input(
        {QStringLiteral("이 조정을 저장할 이름을 입력하세요."), QStringLiteral("조정 견본 저장"), QString()});
    // A cancelled or blank name saves nothing.
    if (!name || name->trimmed().isEmpty())
        return;
    const PictureHistory history = PictureHistory::of(workstation_);
    PictureRecipes recipes(history);
    QString problem;
    if (!recipes.savePreset(*name, recipe, problem)) {
        workstation_.asker().tell(problem, kTitle, AskIcon::Warning);
        return;
    }
    // Reloads the preset list so the new preset appears in the panel.
    panel_.setPresets(recipes.presets(problem));
}

void PictureAdjuster::openFor(Workstation& workstation, QWidget& owner, const QList<Target>& targets,
                              const QString& noneChosen)
{
    if (targets.isEmpty()) {
        workstation.asker().tell(noneChosen, QStringLiteral("조정"), AskIcon::Information);
        return;
    }
    AdjustPanel* panel = openAdjustPanelWindow(owner);
    // findChild searches the panel's children recursively, so an adjuster made by an earlier call
    // is found and only retargeted.
    auto* adjuster = panel->findChild<PictureAdjuster*>();
    if (!adjuster)
        adjuster = new PictureAdjuster(workstation, *panel, panel);
    adjuster->setTargets(targets);
}

} // namespace ortivue
