/*
 * Checks the way from a font name to placed glyphs, using the font files installed on the machine.
 * Resolve turns a name into a file path, Get returns a shared atlas for a name, weight and size,
 * and Find gives a glyph with its rectangle on a texture page. LayoutText then puts whole text
 * blocks into a box as quads, with y growing upwards. The tests use no scene and call these
 * functions directly.
 */
#include "engine/core/Log.h"
#include "engine/render/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

using namespace engine;

namespace {

TEST(Font, NamesResolveAndAMissingFontFallsBackWithOneLine) {
    std::string regular = FontAtlas::Resolve("DejaVuSans", false);
    std::string bold = FontAtlas::Resolve("DejaVuSans", true);
    ASSERT_FALSE(regular.empty()) << "fonts-dejavu-core is one of the packages the game installs";
    EXPECT_TRUE(regular.ends_with("DejaVuSans.ttf"));
    EXPECT_TRUE(bold.ends_with("DejaVuSans-Bold.ttf"));

    Log::Capture log;
    std::string fallback = FontAtlas::Resolve("NoSuchFontAnywhere", false);
    // The second request for the same missing name must stay silent; the count below expects one
    // line for both.
    FontAtlas::Resolve("NoSuchFontAnywhere", false);
    const auto& list = FontAtlas::FallbackFiles();
    // The fallback list is in order of preference, so the expected file is the first one present
    // on this machine, whichever that is.
    auto first = std::find_if(list.begin(), list.end(), [](const std::string& f) { return std::filesystem::exists(f); });
    ASSERT_NE(first, list.end());
    EXPECT_EQ(fallback, *first);
    EXPECT_EQ(log.Count("NoSuchFontAnywhere"), 1);
    EXPECT_NE(FontAtlas::Get("NoSuchFontAnywhere", false, 20), nullptr);
}

TEST(Font, AtlasMeasuresAndDecodesUtf8) {
    auto regular = FontAtlas::Get("DejaVuSans", false, 20);
    auto bold = FontAtlas::Get("DejaVuSans", true, 20);
    ASSERT_TRUE(regular && bold);
    EXPECT_EQ(FontAtlas::Get("DejaVuSans", false, 20.2f), regular) << "one atlas per whole pixel size";
    EXPECT_GT(bold->Measure("Deadline"), regular->Measure("Deadline"));
    // The width of a text is the sum of its glyphs' advances, with no adjustment for this pair.
    EXPECT_NEAR(regular->Measure("ab"), regular->Measure("a") + regular->Measure("b"), 1e-3f);
    EXPECT_GT(regular->Measure("\xc3\xa4\xe2\x82\xac"), 0) << "umlaut and euro sign have glyphs";
    // a broken sequence reads as one replacement character per bad byte, never past the end
    size_t i = 0;
    // The first two bytes of a three-byte sequence. A decoder that relied on the length announced
    // by the lead byte would read past the end.
    std::string bad = "\xe2\x82";
    EXPECT_EQ(NextCodepoint(bad, i), 0xFFFDu);
    EXPECT_LE(i, bad.size());
    EXPECT_GT(regular->lineHeight(), 20 * 0.9f);

    // atlases share a glyph page whose white spot is opaque white; other textures have none
    auto big = FontAtlas::Get("DejaVuSans", true, 31);
    ASSERT_TRUE(big);
    const FontAtlas::Glyph* g = big->Find('W');
    ASSERT_NE(g, nullptr);
    // A glyph's page is a pointer to a handle that can be null, so it is checked before the
    // comparisons below follow it.
    ASSERT_TRUE(g->page && regular->Find('a')->page && bold->Find('a')->page);
    EXPECT_EQ(*regular->Find('a')->page, *bold->Find('a')->page);
    EXPECT_EQ(*g->page, *regular->Find('a')->page);
    const Texture2D& page = **g->page;
    auto spot = FontAtlas::WhiteSpot(&page);
    ASSERT_TRUE(spot.has_value());
    // Bilinear sampling mixes neighbouring texels, so exact white means that those contributing to
    // the spot are white as well.
    EXPECT_EQ(page.GetPixelBilinear(spot->x, spot->y), Color::white());
    EXPECT_FALSE(FontAtlas::WhiteSpot(Texture2D::White().get()).has_value());
    // Code that draws glyphs has to test the page before following it, and still move on by the
    // advance.
    EXPECT_EQ(regular->Find(' ')->page, nullptr) << "a space has an advance and no picture";
    EXPECT_GT(regular->Find(' ')->advance, 0);
}

// Glyphs are drawn onto the pages as they are first looked up. Letters too large for
// one page to take them all spill onto further pages; each keeps its ink inside its
// own rectangle and none overlaps another on the same page.
TEST(Font, GlyphsMadeOnFirstUseFillPagesWithoutOverlap) {
    auto huge = FontAtlas::Get("DejaVuSans", true, 256);
    ASSERT_TRUE(huge);
    struct Placed {
        const Texture2D* page;
        float u0, v0, u1, v1;
    };
    std::vector<Placed> placed;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (char c : letters) {
        const FontAtlas::Glyph* g = huge->Find(static_cast<uint8_t>(c));
        ASSERT_TRUE(g && g->page) << c;
        EXPECT_EQ(huge->Find(static_cast<uint8_t>(c)), g) << "made once";
        EXPECT_GE(g->u0, 0);
        EXPECT_LE(g->u1, 1);
        EXPECT_GE(g->v0, 0);
        EXPECT_LE(g->v1, 1);
        // The rectangle's width in texels must match the quad's width in pixels, give or take one
        // texel of rounding.
        EXPECT_NEAR((g->u1 - g->u0) * (**g->page).width(), g->x1 - g->x0, 1.01f) << c << ": one texel a pixel";
        const Texture2D& page = **g->page;
        // The highest alpha on a 15 by 15 grid inside the rectangle, edges left out. A value near
        // 1 shows that the glyph really was drawn there.
        float ink = 0;
        for (int i = 1; i < 16; ++i)
            for (int j = 1; j < 16; ++j)
                ink = std::max(ink, page.GetPixelBilinear(g->u0 + (g->u1 - g->u0) * i / 16, g->v0 + (g->v1 - g->v0) * j / 16).a);
        EXPECT_GT(ink, 0.9f) << c;
        placed.push_back({&page, g->u0, g->v0, g->u1, g->v1});
    }
    std::set<const Texture2D*> pages;
    for (size_t i = 0; i < placed.size(); ++i) {
        pages.insert(placed[i].page);
        for (size_t j = 0; j < i; ++j) {
            const Placed &a = placed[i], &b = placed[j];
            // Two rectangles are apart if they lie on different pages, or if one ends before the
            // other begins along u or v. Touching edges count as apart.
            bool apart = a.page != b.page || a.u1 <= b.u0 || b.u1 <= a.u0 || a.v1 <= b.v0 || b.v1 <= a.v0;
            EXPECT_TRUE(apart) << letters[i] << " overlaps " << letters[j];
        }
    }
    EXPECT_GT(pages.size(), 1u) << "62 letters of 256 pixels do not fit one page";
}

TEST(Font, LayoutWrapsBreaksAndAligns) {
    // Returns left, right, bottom and top, in that order; the indices below rely on it. The
    // inverted starting values let the first quad set all four.
    auto extent = [](const std::vector<GlyphQuad>& q) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (auto& g : q) x0 = std::min(x0, g.min.x), x1 = std::max(x1, g.max.x), y0 = std::min(y0, g.min.y),
                          y1 = std::max(y1, g.max.y);
        return std::array<float, 4>{x0, x1, y0, y1};
    };
    TextBlock block;
    block.spans = {{"one two three four five six", false, 20}};
    std::vector<GlyphQuad> wide, narrow;
    LayoutText(block, 1000, 200, wide);
    LayoutText(block, 80, 200, narrow);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide.size(), narrow.size()) << "wrapping moves glyphs, it drops none";
    auto w = extent(wide), n = extent(narrow);
    // Half a pixel of slack over the 80 allowed.
    EXPECT_LE(n[1], 80.5f);
    EXPECT_GT(w[3] - w[2], 0);
    EXPECT_GT(n[3] - n[2], 2.5f * (w[3] - w[2])) << "several lines";
    // top aligned: the first line hangs from the top edge
    EXPECT_LE(w[3], 200);
    // The box is 200 high and the font 20, so the top line's ink has to reach into the uppermost
    // 20 units.
    EXPECT_GT(w[3], 180);

    block.hAlign = TextHAlign::Right;
    block.vAlign = TextVAlign::Bottom;
    // Both words would fit on one line of 300, so the second line comes from the line break alone.
    block.spans = {{"right\nlow", false, 20}};
    std::vector<GlyphQuad> q;
    LayoutText(block, 300, 200, q);
    auto r = extent(q);
    EXPECT_NEAR(r[1], 300, 3);
    EXPECT_LT(r[3], 60) << "two lines at the bottom";
    EXPECT_GE(r[2], -8) << "descenders may dip, the block may not";
}

} // namespace
