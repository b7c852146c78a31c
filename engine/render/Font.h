#pragma once
// Fonts through stb_truetype: glyph atlases per font file and pixel size, and the
// layout of styled text in a rectangle.
//
// The atlases share a few large glyph pages, white with the glyphs' coverage in alpha,
// so that texts of any font, size and weight draw with one texture. Each page also
// holds a spot of solid white: plain rectangles drawn from it join the texts' draw.
// A glyph is rasterised the first time it is looked up: a title in 96-pixel letters
// costs its own few letters, not the thousand of every script the atlas covers.
//
// Fonts are looked up by name ("DejaVuSans"; bold adds "-Bold") in assets/fonts and
// the system's font folders. A font that is missing is replaced by the first one of
// the Debian fallback list (DejaVu Sans, Liberation Sans, FreeSans), with one log
// line; when no font exists at all, texts are not drawn (one log line).

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontAtlas {
public:
    struct Glyph {
        /// pixels from the pen on the baseline, y up
        float x0, y0, x1, y1;
        /// atlas coordinates (v up)
        float u0, v0, u1, v1;
        float advance;
        /// the glyph page holding its picture (pages live as long as the process); null
        /// for a glyph without ink
        const std::shared_ptr<Texture2D>* page;
    };

    /// the atlas of a font by name, at a size in pixels (rounded, 4..256); null without any font
    static std::shared_ptr<FontAtlas> Get(const std::string& fontName, bool bold, float pixelSize);
    /// how many atlases (font, size) are kept, for diagnostics
    static size_t CachedCount();
    /// the files the fallback list tries, in order
    static const std::vector<std::string>& FallbackFiles();
    /// the file a font name resolves to ("" when none)
    static std::string Resolve(const std::string& fontName, bool bold);

    /// the glyph of a code point ('?' for one outside the atlas's ranges; null for control
    /// characters), rasterised onto a glyph page on first use
    const Glyph* Find(uint32_t codepoint) const;
    float pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    /// baseline to baseline
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }
    float Measure(std::string_view utf8) const;
    /// where a glyph page is solid white, or none for any other texture
    static std::optional<Vector2> WhiteSpot(const Texture2D* texture);

    /// made by Get; `ttf` must outlive the atlas (Get keeps every font file it read)
    FontAtlas(const std::vector<uint8_t>& ttf, float pixelSize);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;
    bool ok() const { return ok_; }

private:
    struct Face;
    /// the glyph's slot across the ranges, or -1
    static int SlotOf(uint32_t codepoint);
    void Make(int slot, uint32_t codepoint) const;

    std::unique_ptr<Face> face_;
    float pixelSize_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    // one slot per code point of the ranges; made_ is set once a slot's glyph is filled
    // in (under the cache's lock) and read without it
    mutable std::vector<Glyph> glyphs_;
    std::unique_ptr<std::atomic<bool>[]> made_;
    bool ok_ = false;
};

/// reads one code point of UTF-8 at `i` and moves past it (U+FFFD for a bad byte)
uint32_t NextCodepoint(std::string_view s, size_t& i);

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextSpan {
    std::string text;
    bool bold = false;
    /// pixels
    float size = 14;
};

struct TextBlock {
    std::vector<TextSpan> spans;
    std::string font = "DejaVuSans";
    float lineSpacing = 1;
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
    /// break lines at spaces to stay within the width
    bool wrap = true;
};

struct GlyphQuad {
    /// pixels from the rectangle's lower left corner, y up
    Vector2 min, max;
    Vector2 uvMin, uvMax;
    const FontAtlas* atlas;
    /// the glyph page to draw it from
    const std::shared_ptr<Texture2D>* page;
};

/// Lays `block` out in a width x height rectangle (pixels). Lines break at "\n" and,
/// with wrap, between words; text may run past the bottom.
void LayoutText(const TextBlock& block, float width, float height, std::vector<GlyphQuad>& out);

} // namespace engine
