#pragma once

#include <QString>

namespace ortivue {

// The size of the text tool's one-line box, in twips: it starts wide enough for the text
// it keeps plus ten characters, and grows while the user types but never shrinks.
struct TextBoxRule {
    static int height(float fontSize) { return int(fontSize * 20 + 20); }
    static int width(float fontSize, const QString& text)
    {
        return int(12 * fontSize * (10 + text.trimmed().length()));
    }
    static int grownWidth(int currentWidth, float fontSize, const QString& text)
    {
        const int wanted = width(fontSize, text);
        return wanted >= currentWidth ? wanted : currentWidth;
    }
};

} // namespace ortivue
