#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

namespace ortivue {

// How a filed picture is to be shown, kept beside its untouched file: the geometry (a
// quarter turn count, flips, a crop in the original's pixels) and the tone steps. A recipe
// equal to ViewRecipe{} shows the picture as filed.
//
// Order of application: crop (in the original's coordinates), flips, rotation, then the tone
// steps (window or brightness/contrast, gamma, invert), then sharpening.
struct ViewRecipe {
    int rotation = 0; // 0, 90, 180 or 270 degrees clockwise
    bool flipHorizontal = false;
    bool flipVertical = false;
    QRect crop;         // empty: the whole picture
    int brightness = 0; // -100..100, added as a share of full scale
    int contrast = 0;   // -100..100, slope (100 + c) / 100 around mid grey
    double gamma = 1.0; // 0.1..5.0; output = input ^ (1 / gamma)
    bool invert = false;
    int sharpen = 0; // 0..1000, as the effects menu's sharpen strength
    // Grey windowing in the original's sample values (0..65535 for 16-bit grey, 0..255 for
    // 8-bit); width 0 means no window.
    int windowCentre = 0;
    int windowWidth = 0;

    bool operator==(const ViewRecipe&) const = default;

    bool isIdentity() const { return *this == ViewRecipe{}; }
    bool changesGeometry() const { return rotation != 0 || flipHorizontal || flipVertical || !crop.isEmpty(); }
    bool changesTone() const;
    bool hasWindow() const { return windowWidth > 0; }

    // The size the recipe gives a picture of `original` size.
    QSize shownSize(QSize original) const;

    // The stable text kept in the register: "key=value" pairs joined by ';' in a fixed order,
    // only the fields that differ from the identity. Read back by fromText.
    QString toText() const;
    // Reads a stored text. Unknown keys are ignored (a newer version may add some); values
    // that cannot be read at all are reported in `unreadable` and left at their identity.
    static ViewRecipe fromText(const QString& text, QStringList* unreadable = nullptr);
};

// Brings every value into its range and returns the names of the fields that had to change
// ("rotation", "brightness", ...), in field order, so a window can name them once.
QStringList clampRecipe(ViewRecipe& recipe);

// The names of clamped fields as the user reads them, for the one message a window shows.
QString clampedFieldsText(const QStringList& fields);

// Whether the crop lies inside a picture of `size` (an empty crop always does).
bool cropFits(const ViewRecipe& recipe, QSize size);

} // namespace ortivue
