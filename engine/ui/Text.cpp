/*
 * Turns a string with bold and size tags into styled runs and hands them to the draw item. One
 * left-to-right scan keeps the open tags as a bold depth and a stack of sizes, and writes out
 * pending text just before a recognised tag changes the style. The plain text is joined from the
 * same runs, so it drops exactly the tags that drawing drops.
 */
#include "engine/ui/Text.h"

#include <charconv>

namespace engine::ui {
namespace {

void Append(std::vector<TextRun>& out, std::string_view s, bool bold, int size) {
    if (s.empty()) return;
    // Neighbours of equal style merge: "a<b></b>c" gives the single run "ac".
    if (!out.empty() && out.back().bold == bold && out.back().size == size) {
        out.back().text.append(s);
        return;
    }
    out.push_back({std::string(s), bold, size});
}

constexpr int kMaxTagSize = 1000;

} // namespace

std::vector<TextRun> Text::ParseRichText(std::string_view s, int baseSize, bool baseBold) {
    std::vector<TextRun> out;
    int boldDepth = 0;
    std::vector<int> sizes;
    size_t runStart = 0;
    // Styles the text with the depth and stack as they are now, so each tag must flush before it
    // changes either.
    auto flushTo = [&](size_t end) {
        Append(out, s.substr(runStart, end - runStart), baseBold || boldDepth > 0, sizes.empty() ? baseSize : sizes.back());
    };
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        size_t close = s.find('>', i);
        // With no '>' ahead no later tag can close either; the final flush writes the rest as it
        // stands.
        if (close == std::string_view::npos) break;
        std::string_view tag = s.substr(i + 1, close - i - 1);
        bool known = true;
        int newSize = 0;
        if (tag == "b") {
            flushTo(i);
            ++boldDepth;
        } else if (tag == "/b" && boldDepth > 0) {
            flushTo(i);
            --boldDepth;
        } else if (tag.starts_with("size=")) {
            std::string_view num = tag.substr(5);
            auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), newSize);
            // The number must fill the whole tag value: "12px" and "0" are refused and stay
            // visible.
            known = ec == std::errc{} && p == num.data() + num.size() && newSize > 0 && newSize <= kMaxTagSize;
            if (known) {
                flushTo(i);
                sizes.push_back(newSize);
            }
        } else if (tag == "/size" && !sizes.empty()) {
            flushTo(i);
            sizes.pop_back();
        } else {
            known = false;
        }
        if (known) {
            i = close + 1;
            runStart = i;
        } else {
            // Steps over the '<' alone, so in "<x<b>" the "<x" is kept as text and the "<b>" still
            // counts.
            ++i;
        }
    }
    flushTo(s.size());
    return out;
}

std::vector<TextRun> Text::runs() const {
    if (!richText) {
        std::vector<TextRun> out;
        Append(out, text, bold, fontSize);
        return out;
    }
    return ParseRichText(text, fontSize, bold);
}

std::string Text::plainText() const {
    std::string s;
    for (const TextRun& r : runs()) s += r.text;
    return s;
}

void Text::FillDrawItem(UIDrawItem& item) const {
    item.kind = DrawKind::Text;
    item.runs = runs();
    item.fontSize = fontSize;
    item.alignment = alignment;
    item.font = font;
    item.lineSpacing = lineSpacing;
}

} // namespace engine::ui
