#pragma once
// Text: a string drawn in one font, with the rich-text tags <b>...</b> and
// <size=N>...</size> (N in canvas units, 1..1000). A tag that is not one of those, or a
// closing tag without its opening, shows as it is written.

#include "engine/ui/Graphic.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

class Text : public Graphic {
public:
    /// UTF-8
    std::string text;
    /// canvas units (default 14)
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool bold = false;
    /// the font's name as the renderer knows it
    std::string font = "DejaVuSans";
    float lineSpacing = 1;

    /// the string cut into styled runs (one run when rich text is off)
    std::vector<TextRun> runs() const;
    /// the string without its tags
    std::string plainText() const;

    static std::vector<TextRun> ParseRichText(std::string_view s, int baseSize, bool baseBold);

    void FillDrawItem(UIDrawItem& item) const override;
};

} // namespace engine::ui
