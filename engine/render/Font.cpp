/*
 * Turns styled text into quads that sample glyph pictures, which are rasterised on demand into
 * shared texture pages. LayoutText gets an atlas for each span, measures and wraps the words, then
 * emits a quad per inked glyph. An atlas starts with metrics only; Find has Make draw a glyph at
 * its first lookup. Font bytes, atlases and pages sit in one process-wide cache behind a single
 * lock, and they are not dropped, which is what keeps the raw pointers in glyphs and quads valid.
 */
#include "engine/render/Font.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#define STBTT_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace engine {

namespace {

// What the atlases hold: ASCII, Latin-1 and Latin Extended-A, the combining accents, Greek,
// Cyrillic and Hebrew (players' names come in them), typographic punctuation, the euro.
constexpr std::pair<uint32_t, uint32_t> kRanges[] = {{32, 127},        {160, 384},       {0x300, 0x370},
                                                     {0x370, 0x530},   {0x590, 0x5F5},   {0x2010, 0x2027},
                                                     {0x2030, 0x203B}, {0x20AC, 0x20AD}};

// Searched in this order, so a font in the assets folder wins over a system font of the same name.
std::vector<std::string> FontFolders() {
    return {Application::assetsPath() + "/fonts", "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
            "/usr/share/fonts/dejavu", "/usr/share/fonts/truetype", "/usr/local/share/fonts"};
}

bool ReadAll(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    // An empty file counts as a failure, because Get takes empty bytes to mean "not loaded yet".
    return !out.empty();
}

// the first byte of pixel (x, y) of a w x h RGBA texture, `y` counted from the top as
// the packers do (texture rows run bottom up)
size_t TopDownPixel(int w, int h, int x, int y) { return (static_cast<size_t>(h - 1 - y) * w + x) * 4; }

// A glyph page: atlases are packed into it side by side as they are made.
struct GlyphPage {
    static constexpr int kSide = 1024;
    std::shared_ptr<Texture2D> texture;
    stbrp_context packer;
    // The packer keeps pointers into this array and into itself, so a page must not be moved or
    // copied once it is set up.
    std::vector<stbrp_node> nodes;
    Vector2 white;

    GlyphPage() : texture(std::make_shared<Texture2D>(kSide, kSide, "Glyphs")), nodes(kSide) {
        texture->wrapMode = TextureWrapMode::Clamp;
        // transparent white, so that filtering at a glyph's edge only fades it
        auto& px = texture->mutablePixels();
        // Starts at 3 and steps by 4 to touch only the alpha bytes.
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 0;
        // With as many nodes as the page is wide, the packer cannot run out of them.
        stbrp_init_target(&packer, kSide, kSide, nodes.data(), static_cast<int>(nodes.size()));
        // the solid spot, sampled at its centre
        int x = 0, y = 0;
        Place(4, 4, x, y);
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) px[TopDownPixel(kSide, kSide, x + dx, y + dy) + 3] = 255;
        // The centre lies two texels from each edge of the block, so filtering there reads only
        // white. For a block at (0, 0) it is (2/1024, 1 - 2/1024), with v flipped because the
        // packer counts rows from the top.
        white = {(x + 2.0f) / kSide, 1 - (y + 2.0f) / kSide};
    }
    // A free w x h place (a pixel of padding kept around it), or false when full. Places
    // start on even texels: small sizes are drawn from the page's second level (they are
    // oversampled across), where a glyph on an odd texel would be smeared over one more.
    bool Place(int w, int h, int& x, int& y) {
        stbrp_rect r{};
        // Rounds up to an even size with at least one pixel to spare: 5 becomes 6, and 6 becomes
        // 8. As every size is even, the positions stay even too.
        r.w = (w + 2) & ~1;
        r.h = (h + 2) & ~1;
        if (!stbrp_pack_rects(&packer, &r, 1) || !r.was_packed) return false;
        x = r.x;
        y = r.y;
        return true;
    }
};

struct Cache {
    // Guards all the members below, the pages' pixels and each atlas's scratch block. It is not
    // recursive, so a function that holds it must not call one that takes it.
    std::mutex lock;
    // Held by pointer so that a page stays where it is when the vector grows; glyphs point at its
    // texture member.
    std::vector<std::unique_ptr<GlyphPage>> pages;
    // Font bytes by path, shared by all sizes of a font. Map entries do not move, so the atlases
    // can keep pointing into them.
    std::map<std::string, std::vector<uint8_t>> files;
    // Keyed by resolved file and rounded size, so names that fall back to the same file share an
    // atlas. A null entry records a font that failed.
    std::map<std::pair<std::string, int>, std::shared_ptr<FontAtlas>> atlases;
    // An empty path is stored too, so a search that found nothing is not repeated.
    std::map<std::pair<std::string, bool>, std::string> resolved;
    std::set<std::string> warned;
};
Cache& C() {
    static Cache c;
    return c;
}

} // namespace

// `i` must be less than s.size() on entry. It moves on by at least one byte, so loops over a
// string end even on malformed text.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = b(i);
    // n is the number of continuation bytes that the lead byte announces: 0xE2 >> 4 is 14, so two
    // follow. A stray continuation byte gives -1.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // For n above 0 this catches a sequence cut off by the end of the string, before its missing
    // bytes are read.
    if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) {
        ++i;
        return n == 0 ? c : 0xFFFD;
    }
    if (n == 0) {
        ++i;
        return c;
    }
    // Keeps the lead byte's payload bits. For E2 82 AC that is 2, and the loop then makes 0x82 and
    // 0x20AC, the euro sign.
    uint32_t cp = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            // Skips only the lead byte, so a valid character right after a broken sequence is
            // still read.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += n + 1;
    return cp;
}

const std::vector<std::string>& FontAtlas::FallbackFiles() {
    static const std::vector<std::string> files = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    };
    return files;
}

std::string FontAtlas::Resolve(const std::string& fontName, bool bold) {
    std::lock_guard g(C().lock);
    auto key = std::make_pair(fontName, bold);
    auto it = C().resolved.find(key);
    if (it != C().resolved.end()) return it->second;
    namespace fs = std::filesystem;
    std::string found;
    // Passing an error code makes the file checks return false on failure rather than throw.
    std::error_code ec;
    // A name with a slash is tried as a path first; if it is no file, the folder search still
    // runs.
    if (fontName.find('/') != std::string::npos && fs::is_regular_file(fontName, ec)) found = fontName;
    std::string base = fontName.empty() ? "DejaVuSans" : fontName;
    for (const auto& dir : FontFolders()) {
        if (!found.empty()) break;
        // The regular file is tried in the same folder before the next folder is searched, so a
        // missing bold face falls back to the regular one.
        for (const std::string& file : {bold ? base + "-Bold.ttf" : base + ".ttf", base + ".ttf"})
            if (fs::is_regular_file(dir + "/" + file, ec)) {
                found = dir + "/" + file;
                break;
            }
    }
    if (found.empty()) {
        for (const auto& f : FallbackFiles())
            if (fs::is_regular_file(f, ec)) {
                found = f;
                break;
            }
        // insert reports true only for a new entry, so each name is logged once, whichever weights
        // are asked for.
        if (C().warned.insert(fontName).second) {
            if (found.empty())
                Log::Warning("Font {} not found, nor any of the fallback fonts; texts are not drawn", fontName);
            else
                Log::Warning("Font {} not found; using {}", fontName, found);
        }
    }
    C().resolved[key] = found;
    return found;
}

size_t FontAtlas::CachedCount() {
    std::lock_guard g(C().lock);
    return C().atlases.size();
}

std::shared_ptr<FontAtlas> FontAtlas::Get(const std::string& fontName, bool bold, float pixelSize) {
    // Resolve takes the cache's lock itself, so it has to finish before the lock is taken below.
    std::string file = Resolve(fontName, bold);
    if (file.empty()) return nullptr;
    // Rounding lets near sizes share an atlas: 13.6 and 14.2 both give 14. A size that is not
    // finite becomes 14.
    int px = std::clamp(static_cast<int>(std::lround(std::isfinite(pixelSize) ? pixelSize : 14)), 4, 256);
    std::lock_guard g(C().lock);
    auto key = std::make_pair(file, px);
    auto it = C().atlases.find(key);
    if (it != C().atlases.end()) return it->second;
    // Creates an empty entry for a new file; a second size of the same font finds the bytes
    // already there.
    auto& bytes = C().files[file];
    if (bytes.empty() && !ReadAll(file, bytes)) {
        if (C().warned.insert(file).second) Log::Warning("Could not read the font file {}", file);
        // The failure is remembered, so later calls return null without reading the file again.
        C().atlases[key] = nullptr;
        return nullptr;
    }
    auto atlas = std::make_shared<FontAtlas>(bytes, static_cast<float>(px));
    if (!atlas->ok()) {
        if (C().warned.insert(file).second) Log::Warning("The font file {} could not be used", file);
        atlas = nullptr;
    }
    C().atlases[key] = atlas;
    return atlas;
}

// Holds the stb_truetype state, so that the header does not need stb's types.
struct FontAtlas::Face {
    stbtt_fontinfo info;
    // small sizes are sampled twice across for smoother edges
    int over = 1;
    // a glyph's coverage before it goes onto its page
    std::vector<uint8_t> scratch;
};

FontAtlas::FontAtlas(const std::vector<uint8_t>& ttf, float pixelSize)
    : face_(std::make_unique<Face>()), pixelSize_(pixelSize) {
    stbtt_fontinfo& info = face_->info;
    // Returning here leaves ok_ false and the glyph table empty; Get then throws the atlas away.
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return;
    float scale = stbtt_ScaleForPixelHeight(&info, pixelSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = asc * scale;
    // Negative for a font that reaches below the baseline, which is why lineHeight subtracts it:
    // 15 - (-4) + 0 is 19.
    descent_ = desc * scale;
    lineGap_ = gap * scale;
    face_->over = pixelSize < 24 ? 2 : 1;
    size_t count = 0;
    for (auto [a, b] : kRanges) count += b - a;
    // Sized once and not resized afterwards, so the pointers that Find returns stay valid as long
    // as the atlas.
    glyphs_.resize(count);
    // make_unique value-initialises the flags to false, so every glyph starts as not made.
    made_ = std::make_unique<std::atomic<bool>[]>(count);
    ok_ = true;
}

// Defined here because destroying the unique_ptr needs the complete Face.
FontAtlas::~FontAtlas() = default;

// Numbers the code points range after range, with each range's end excluded. 32 to 126 take slots
// 0 to 94, so 'A' (65) gets 33 and 160 gets 95.
int FontAtlas::SlotOf(uint32_t cp) {
    int slot = 0;
    for (auto [a, b] : kRanges) {
        if (cp >= a && cp < b) return slot + static_cast<int>(cp - a);
        slot += static_cast<int>(b - a);
    }
    return -1;
}

// Called with the cache's lock held. The glyph is packed alone into a scratch block by
// the same packer, padding and oversampling that a whole atlas would use, so that it
// looks the same as it would in one; its inked pixels then go to the first page with room.
void FontAtlas::Make(int slot, uint32_t cp) const {
    Face& f = *face_;
    const int over = f.over;
    float scale = stbtt_ScaleForPixelHeight(&f.info, pixelSize_);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&f.info, stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp)), scale * over, scale, 0,
                                    0, &x0, &y0, &x1, &y1);
    // the box with the packer's padding and the oversampling filter's spill, and a margin
    const int w = std::clamp(x1 - x0 + over + 3, 4, 4096), h = std::clamp(y1 - y0 + 4, 4, 4096);
    f.scratch.assign(static_cast<size_t>(w) * h, 0);
    stbtt_packedchar pc{};
    stbtt_pack_range pr{};
    pr.font_size = pixelSize_;
    pr.first_unicode_codepoint_in_range = static_cast<int>(cp);
    pr.num_chars = 1;
    // pc starts zeroed, so if packing fails its rectangle stays empty and the glyph is treated as
    // having no ink.
    pr.chardata_for_range = &pc;
    stbtt_pack_context ctx;
    Glyph& g = glyphs_[static_cast<size_t>(slot)];
    g = {};
    if (stbtt_PackBegin(&ctx, f.scratch.data(), w, h, 0, 1, nullptr)) {
        stbtt_PackSetOversampling(&ctx, static_cast<unsigned>(over), 1);
        stbtt_PackFontRanges(&ctx, f.info.data, 0, &pr, 1);
        stbtt_PackEnd(&ctx);
    }
    float penX = 0, penY = 0;
    stbtt_aligned_quad q;
    // The pen starts at 0, so the quad is relative to it and penX ends up as the advance. The last
    // argument turns off snapping to whole pixels.
    stbtt_GetPackedQuad(&pc, w, h, 0, &penX, &penY, &q, 0);
    g.x0 = q.x0;
    // stb's y grows downwards, so the edges are negated and swapped: -11 and 2 become y0 = -2 and
    // y1 = 11.
    g.y0 = -q.y1;
    g.x1 = q.x1;
    g.y1 = -q.y0;
    g.advance = penX;
    const int gw = pc.x1 - pc.x0, gh = pc.y1 - pc.y0;
    if (gw <= 0 || gh <= 0 || gw >= GlyphPage::kSide || gh >= GlyphPage::kSide) {
        // nothing to draw (a space), or a glyph no page can hold: its advance still counts
        g.x1 = g.x0;
        return;
    }
    int bx = 0, by = 0;
    GlyphPage* page = nullptr;
    // Older pages are tried first, so small glyphs can still fill the room that a large one could
    // not use.
    for (const auto& p : C().pages)
        if (p->Place(gw, gh, bx, by)) {
            page = p.get();
            break;
        }
    if (!page) {
        C().pages.push_back(std::make_unique<GlyphPage>());
        // Even a new page can refuse a very large glyph, as the white block already takes some of
        // it. The glyph then stays blank but keeps its advance.
        if (!C().pages.back()->Place(gw, gh, bx, by)) {
            g.x1 = g.x0;
            return;
        }
        page = C().pages.back().get();
    }
    constexpr int side = GlyphPage::kSide;
    auto& px = page->texture->mutablePixels();
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x)
            px[TopDownPixel(side, side, bx + x, by + y) + 3] = f.scratch[static_cast<size_t>(pc.y0 + y) * w + pc.x0 + x];
    page->texture->Apply();
    // scratch coordinates (0..1 of the block, t from the top) to the page's (v up)
    auto U = [&](float s) { return (bx + s * w - pc.x0) / side; };
    // Moves a scratch row to its page row, then flips it. For a glyph 20 rows high placed at by =
    // 100, v1 is 1 - 100/1024 and v0 is 1 - 120/1024.
    auto V = [&](float t) { return 1 - (by + t * h - pc.y0) / side; };
    g.u0 = U(q.s0);
    g.u1 = U(q.s1);
    g.v0 = V(q.t1);
    g.v1 = V(q.t0);
    g.page = &page->texture;
}

std::optional<Vector2> FontAtlas::WhiteSpot(const Texture2D* texture) {
    if (!texture) return std::nullopt;
    std::lock_guard g(C().lock);
    for (const auto& p : C().pages)
        if (p->texture.get() == texture) return p->white;
    return std::nullopt;
}

const FontAtlas::Glyph* FontAtlas::Find(uint32_t cp) const {
    if (cp < 32) return nullptr;
    const int slot = SlotOf(cp);
    // '?' lies in the first range, so the recursion goes one level deep at most.
    if (slot < 0) return cp == '?' ? nullptr : Find('?');
    // Acquire pairs with the release store below: a thread that sees true also sees the finished
    // glyph.
    if (!made_[slot].load(std::memory_order_acquire)) {
        std::lock_guard g(C().lock);
        // Checked again because another thread may have made the glyph while this one waited for
        // the lock.
        if (!made_[slot].load(std::memory_order_relaxed)) {
            Make(slot, cp);
            made_[slot].store(true, std::memory_order_release);
        }
    }
    return &glyphs_[static_cast<size_t>(slot)];
}

// Sums advances without kerning, just as LayoutText moves its pen, so measured and drawn widths
// agree.
float FontAtlas::Measure(std::string_view s) const {
    float w = 0;
    for (size_t i = 0; i < s.size();)
        if (const Glyph* g = Find(NextCodepoint(s, i))) w += g->advance;
    return w;
}

// ---- layout ---------------------------------------------------------------------

namespace {

struct Piece {
    std::string text;
    const FontAtlas* atlas;
    float width;
    bool space;
    bool newline;
};

// Points into the vector of pieces, which must therefore be complete before the first line is
// built.
struct Line {
    std::vector<const Piece*> pieces;
    float width = 0, ascent = 0, height = 0;
};

} // namespace

void LayoutText(const TextBlock& block, float width, float height, std::vector<GlyphQuad>& out) {
    // cut every span into words, spaces and line breaks, each with its atlas
    std::vector<Piece> pieces;
    std::vector<std::shared_ptr<FontAtlas>> keep;
    for (const TextSpan& span : block.spans) {
        auto atlas = FontAtlas::Get(block.font, span.bold, span.size);
        // One span without a usable font drops the whole block; `out` is left as it was.
        if (!atlas) return;
        keep.push_back(atlas);
        std::string_view s = span.text;
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] == '\n') {
                // A line break carries its atlas so that an empty line still gets the font's
                // height.
                pieces.push_back({"", atlas.get(), 0, false, true});
                ++i;
                continue;
            }
            bool space = s[i] == ' ';
            size_t j = i;
            while (j < s.size() && s[j] != '\n' && (s[j] == ' ') == space) ++j;
            std::string text(s.substr(i, j - i));
            pieces.push_back({text, atlas.get(), atlas->Measure(text), space, false});
            i = j;
        }
        // An empty span adds a space of no width, so it still gives its line a height.
        if (span.text.empty()) pieces.push_back({"", atlas.get(), 0, true, false});
    }
    if (pieces.empty()) return;

    std::vector<Line> lines(1);
    // Half a pixel of slack absorbs rounding: 60 + 40.4 still fits in 100. An empty line takes any
    // word, so one that is too long overflows instead of breaking forever.
    auto fits = [&](const Line& l, float w) { return !block.wrap || l.width + w <= width + 0.5f || l.pieces.empty(); };
    for (const Piece& p : pieces) {
        Line& l = lines.back();
        l.ascent = std::max(l.ascent, p.atlas->ascent());
        l.height = std::max(l.height, p.atlas->lineHeight());
        if (p.newline) {
            lines.emplace_back();
            continue;
        }
        if (p.space) {
            // Spaces at the start of a line are dropped.
            if (!l.pieces.empty()) {
                l.pieces.push_back(&p);
                l.width += p.width;
            }
            continue;
        }
        if (!fits(l, p.width)) {
            // the spaces before a break are not part of the line
            while (!l.pieces.empty() && l.pieces.back()->space) {
                l.width -= l.pieces.back()->width;
                l.pieces.pop_back();
            }
            // Adding a line may move the vector's storage and leave `l` dangling, so from here on
            // only lines.back() is used.
            lines.emplace_back();
            lines.back().ascent = p.atlas->ascent();
            lines.back().height = p.atlas->lineHeight();
        }
        lines.back().pieces.push_back(&p);
        lines.back().width += p.width;
    }
    for (Line& l : lines) {
        // Trailing spaces would shift centred and right-aligned lines, so they are taken off
        // before alignment.
        while (!l.pieces.empty() && l.pieces.back()->space) {
            l.width -= l.pieces.back()->width;
            l.pieces.pop_back();
        }
    }

    float total = 0;
    // Spacing applies between lines, not after the last: three lines of 20 at spacing 1.5 make 30
    // + 30 + 20 = 80.
    for (size_t i = 0; i < lines.size(); ++i)
        total += i + 1 < lines.size() ? lines[i].height * block.lineSpacing : lines[i].height;
    float top = height;
    // y runs up, so a total of 80 in a height of 200 starts at 140 and leaves 60 above and below.
    if (block.vAlign == TextVAlign::Middle) top = height * 0.5f + total * 0.5f;
    if (block.vAlign == TextVAlign::Bottom) top = total;

    float y = top;
    for (const Line& l : lines) {
        // The line's largest ascent sets one baseline for all its pieces, so mixed sizes line up.
        float baseline = y - l.ascent;
        float x = 0;
        if (block.hAlign == TextHAlign::Center) x = (width - l.width) * 0.5f;
        if (block.hAlign == TextHAlign::Right) x = width - l.width;
        for (const Piece* p : l.pieces) {
            std::string_view s = p->text;
            for (size_t i = 0; i < s.size();) {
                const FontAtlas::Glyph* g = p->atlas->Find(NextCodepoint(s, i));
                if (!g) continue;
                // Spaces and glyphs without ink give no quad but still move the pen.
                if (!p->space && g->x1 > g->x0 && g->page)
                    out.push_back({{x + g->x0, baseline + g->y0}, {x + g->x1, baseline + g->y1}, {g->u0, g->v0},
                                   {g->u1, g->v1}, p->atlas, g->page});
                x += g->advance;
            }
        }
        y -= l.height * block.lineSpacing;
    }
}

} // namespace engine
