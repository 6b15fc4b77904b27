/*
 * Builds the adjustment panel and keeps one ViewRecipe, recipe_, in step with its controls in both
 * directions. User input writes into recipe_ (a slider directly through setValueOf, number boxes
 * and check boxes through readControls, buttons and presets by changing recipe_ themselves) and
 * then calls changed, which redraws every control from recipe_ with showRecipe and emits
 * recipeChanged, plus recipeSettled for a settled change. showing_ is set while showRecipe writes
 * the controls, so the signals that writing raises are not taken for user input. Gamma is held in
 * the slider as hundredths; every other field uses one slider unit per recipe unit.
 */
#include "widgets/AdjustPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace ortivue {

namespace {

// Reads a recipe field as slider units: gamma is multiplied by scale and rounded, so a gamma of
// 1.25 with scale 100 gives 125; any name not matched earlier is treated as windowWidth.
int valueOf(const ViewRecipe& recipe, const QString& field, double scale)
{
    if (field == QLatin1String("brightness"))
        return recipe.brightness;
    if (field == QLatin1String("contrast"))
        return recipe.contrast;
    if (field == QLatin1String("gamma"))
        return int(std::lround(recipe.gamma * scale));
    if (field == QLatin1String("sharpen"))
        return recipe.sharpen;
    if (field == QLatin1String("windowCentre"))
        return recipe.windowCentre;
    return recipe.windowWidth;
}

// The inverse of valueOf: gamma gets value / scale, so 125 becomes 1.25; unmatched names also
// write windowWidth.
void setValueOf(ViewRecipe& recipe, const QString& field, int value, double scale)
{
    if (field == QLatin1String("brightness"))
        recipe.brightness = value;
    else if (field == QLatin1String("contrast"))
        recipe.contrast = value;
    else if (field == QLatin1String("gamma"))
        recipe.gamma = value / scale;
    else if (field == QLatin1String("sharpen"))
        recipe.sharpen = value;
    else if (field == QLatin1String("windowCentre"))
        recipe.windowCentre = value;
    else
        recipe.windowWidth = value;
}

} // namespace

AdjustPanel::AdjustPanel(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("조정"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    setLayout(layout);
    // Gamma's slider runs from 10 to 500 hundredths, which its number box shows as 0.10 to 5.00.
    addField(QStringLiteral("brightness"), QStringLiteral("밝기"), -100, 100, 1);
    addField(QStringLiteral("contrast"), QStringLiteral("대비"), -100, 100, 1);
    addField(QStringLiteral("gamma"), QStringLiteral("감마"), 10, 500, 100);
    addField(QStringLiteral("sharpen"), QStringLiteral("선명도"), 0, 1000, 1);
    addField(QStringLiteral("windowCentre"), QStringLiteral("윈도우 중심"), 0, 65535, 1);
    addField(QStringLiteral("windowWidth"), QStringLiteral("윈도우 폭"), 0, 65536, 1);
    int row = 0;
    // fields_ is a map sorted by name, so the rows are laid out from this explicit list to keep
    // this order on screen.
    for (const char* field : {"brightness", "contrast", "gamma", "sharpen", "windowCentre", "windowWidth"}) {
        const Field& f = fields_.at(QString::fromLatin1(field));
        // The caption was stored as the slider's accessible name in addField and is reused here as
        // the row label.
        grid->addWidget(new QLabel(f.slider->accessibleName()), row, 0);
        grid->addWidget(f.slider, row, 1);
        grid->addWidget(f.number, row, 2);
        ++row;
    }

    auto* turns = new QHBoxLayout;
    turnLeft_ = new QPushButton(QStringLiteral("왼쪽 90°"));
    turnRight_ = new QPushButton(QStringLiteral("오른쪽 90°"));
    flipHorizontal_ = new QCheckBox(QStringLiteral("좌우 뒤집기"));
    flipVertical_ = new QCheckBox(QStringLiteral("상하 뒤집기"));
    invert_ = new QCheckBox(QStringLiteral("반전"));
    for (QWidget* w : std::initializer_list<QWidget*>{turnLeft_, turnRight_, flipHorizontal_, flipVertical_, invert_})
        turns->addWidget(w);
    layout->addLayout(turns);
    connect(turnLeft_, &QPushButton::clicked, this, [this] {
        // Adding 270 turns a quarter left while keeping the rotation between 0 and 359: 90 becomes
        // 0, 0 becomes 270.
        recipe_.rotation = (recipe_.rotation + 270) % 360;
        changed(true);
    });
    connect(turnRight_, &QPushButton::clicked, this, [this] {
        recipe_.rotation = (recipe_.rotation + 90) % 360;
        changed(true);
    });
    for (QCheckBox* box : {flipHorizontal_, flipVertical_, invert_})
        connect(box, &QCheckBox::toggled, this, [this] {
            // showRecipe sets these boxes and so raises toggled; returning here keeps that from
            // re-reading the controls and emitting again.
            if (showing_)
                return;
            // readControls also re-reads every number box, which showRecipe keeps equal to
            // recipe_, so only the toggled box brings a new value.
            readControls();
            changed(true);
        });

    auto* actions = new QHBoxLayout;
    original_ = new QPushButton(QStringLiteral("원본 보기"));
    reset_ = new QPushButton(QStringLiteral("원래대로"));
    presets_ = new QComboBox;
    presets_->setPlaceholderText(QStringLiteral("견본"));
    savePreset_ = new QPushButton(QStringLiteral("견본 저장"));
    for (QWidget* w : std::initializer_list<QWidget*>{original_, reset_, presets_, savePreset_})
        actions->addWidget(w);
    layout->addLayout(actions);
    connect(original_, &QPushButton::pressed, this, [this] { emit originalHeld(true); });
    connect(original_, &QPushButton::released, this, [this] { emit originalHeld(false); });
    connect(reset_, &QPushButton::clicked, this, [this] {
        // A default ViewRecipe is the unadjusted state, crop included.
        recipe_ = ViewRecipe{};
        changed(true);
    });
    connect(presets_, &QComboBox::activated, this, [this](int index) {
        // The index is checked against presetList_ before it is used to pick a preset.
        if (index < 0 || index >= presetList_.size())
            return;
        // A preset sets the tone and turns; the picture's own crop stays.
        const QRect crop = recipe_.crop;
        recipe_ = presetList_[index].second;
        recipe_.crop = crop;
        changed(true);
    });
    connect(savePreset_, &QPushButton::clicked, this, [this] { emit presetSaveAsked(recipe_); });
    showRecipe();
}

void AdjustPanel::addField(const QString& field, const QString& caption, int low, int high, double scale)
{
    Field f;
    f.scale = scale;
    f.slider = new QSlider(Qt::Horizontal);
    f.slider->setObjectName(field);
    f.slider->setAccessibleName(caption);
    f.slider->setRange(low, high);
    // Arrow keys take one step, Page Up and Down ten (a tenth of a unit for gamma).
    f.slider->setSingleStep(1);
    f.slider->setPageStep(field == QLatin1String("gamma") ? 10 : 10);
    // Fields with scale 1 get an integer box over the same range; others get a two-decimal box
    // over the range divided by scale, stepping 0.05.
    if (scale == 1) {
        auto* number = new QSpinBox;
        number->setRange(low, high);
        f.number = number;
        // A typed number counts as settled only when editing ends, not on each keystroke.
        connect(number, &QSpinBox::editingFinished, this, [this] {
            readControls();
            changed(true);
        });
    } else {
        auto* number = new QDoubleSpinBox;
        number->setDecimals(2);
        number->setSingleStep(0.05);
        number->setRange(low / scale, high / scale);
        f.number = number;
        connect(number, &QDoubleSpinBox::editingFinished, this, [this] {
            readControls();
            changed(true);
        });
    }
    f.number->setObjectName(field + QStringLiteral("Number"));
    connect(f.slider, &QSlider::valueChanged, this, [this, field, scale](int value) {
        if (showing_)
            return;
        // The slider writes only its own field, without readControls.
        setValueOf(recipe_, field, value, scale);
        // A drag is shown live and saved when let go; a key step is settled at once.
        changed(!fields_.at(field).slider->isSliderDown());
    });
    // The release settles the value the drag already applied live.
    connect(f.slider, &QSlider::sliderReleased, this, [this] { changed(true); });
    fields_.emplace(field, f);
}

QSlider* AdjustPanel::slider(const QString& field) const
{
    const auto found = fields_.find(field);
    // Unknown field names give null.
    return found == fields_.end() ? nullptr : found->second.slider;
}

QAbstractSpinBox* AdjustPanel::numberBox(const QString& field) const
{
    const auto found = fields_.find(field);
    return found == fields_.end() ? nullptr : found->second.number;
}

void AdjustPanel::setRecipe(const ViewRecipe& recipe)
{
    recipe_ = recipe;
    // setRecipe emits nothing; the showing_ guard keeps the control writes silent too.
    showRecipe();
}

void AdjustPanel::setPresets(const QList<QPair<QString, ViewRecipe>>& presets)
{
    presetList_ = presets;
    presets_->clear();
    for (const auto& preset : presets)
        presets_->addItem(preset.first);
    // No entry is left selected, so the box shows its placeholder until the user chooses one.
    presets_->setCurrentIndex(-1);
}

// Pulls every control's value into recipe_; a double box value is scaled and rounded back to
// slider units before setValueOf divides again, so 1.25 becomes 125 and then 1.25.
void AdjustPanel::readControls()
{
    for (const auto& [field, f] : fields_) {
        if (auto* number = qobject_cast<QSpinBox*>(f.number))
            setValueOf(recipe_, field, number->value(), 1);
        else if (auto* number = qobject_cast<QDoubleSpinBox*>(f.number))
            setValueOf(recipe_, field, int(std::lround(number->value() * f.scale)), f.scale);
    }
    recipe_.invert = invert_->isChecked();
    recipe_.flipHorizontal = flipHorizontal_->isChecked();
    recipe_.flipVertical = flipVertical_->isChecked();
}

void AdjustPanel::showRecipe()
{
    // showing_ is held for the whole write, covering every slider's valueChanged and every check
    // box's toggled that setValue and setChecked raise.
    showing_ = true;
    for (const auto& [field, f] : fields_) {
        const int value = valueOf(recipe_, field, f.scale);
        f.slider->setValue(value);
        if (auto* number = qobject_cast<QSpinBox*>(f.number))
            number->setValue(value);
        else if (auto* number = qobject_cast<QDoubleSpinBox*>(f.number))
            number->setValue(value / f.scale);
    }
    invert_->setChecked(recipe_.invert);
    flipHorizontal_->setChecked(recipe_.flipHorizontal);
    flipVertical_->setChecked(recipe_.flipVertical);
    showing_ = false;
}

void AdjustPanel::changed(bool settled)
{
    // Controls are redrawn first, so a change made to recipe_ alone, such as a turn, reset or
    // preset, is shown before the signals go out.
    showRecipe();
    emit recipeChanged(recipe_);
    // recipeChanged goes out on every change, recipeSettled only when the change is settled.
    if (settled)
        emit recipeSettled(recipe_);
}

} // namespace ortivue
