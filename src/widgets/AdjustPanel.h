#pragma once

#include "platform/picture/ViewRecipe.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <map>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;

namespace ortivue {

// The adjustment panel "조정": a slider and a number box per tone step, turns and flips,
// "원본 보기" (the original while held), "원래대로" (no adjustment) and the clinic's named
// adjustments. It only edits a recipe: live changes while a slider is dragged, and a
// settled change (slider let go, number entered, a key step, a button) to be saved.
class AdjustPanel : public QWidget {
    Q_OBJECT

public:
    explicit AdjustPanel(QWidget* parent = nullptr);

    ViewRecipe recipe() const { return recipe_; }
    // Shows `recipe` without announcing it.
    void setRecipe(const ViewRecipe& recipe);
    void setPresets(const QList<QPair<QString, ViewRecipe>>& presets);

    // The controls, by the field they edit ("brightness", "contrast", "gamma", "sharpen",
    // "windowCentre", "windowWidth"), for keyboard focus and tests.
    QSlider* slider(const QString& field) const;
    QAbstractSpinBox* numberBox(const QString& field) const;
    QPushButton* originalButton() const { return original_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* turnRightButton() const { return turnRight_; }
    QPushButton* savePresetButton() const { return savePreset_; }
    QComboBox* presetBox() const { return presets_; }

signals:
    void recipeChanged(const ortivue::ViewRecipe& recipe);
    void recipeSettled(const ortivue::ViewRecipe& recipe);
    void originalHeld(bool held);
    void presetSaveAsked(const ortivue::ViewRecipe& recipe);

private:
    struct Field {
        QSlider* slider = nullptr;
        QAbstractSpinBox* number = nullptr;
        double scale = 1; // slider units per recipe unit (gamma in hundredths)
    };
    void addField(const QString& field, const QString& caption, int low, int high, double scale);
    void readControls();
    void showRecipe();
    void changed(bool settled);

    ViewRecipe recipe_;
    std::map<QString, Field> fields_;
    QCheckBox* invert_ = nullptr;
    QCheckBox* flipHorizontal_ = nullptr;
    QCheckBox* flipVertical_ = nullptr;
    QPushButton* turnLeft_ = nullptr;
    QPushButton* turnRight_ = nullptr;
    QPushButton* original_ = nullptr;
    QPushButton* reset_ = nullptr;
    QComboBox* presets_ = nullptr;
    QPushButton* savePreset_ = nullptr;
    QList<QPair<QString, ViewRecipe>> presetList_;
    bool showing_ = false;
};

} // namespace ortivue
