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

std::vector<std::string> FontFolders() {
    return {Application::assetsPath() + "/fonts", "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
            "/usr/share/fonts/dejavu", "/usr/share/fonts/truetype", "/usr/local/share/fonts"};
}

bool ReadAll(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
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
    std::vector<stbrp_node> nodes;
    Vector2 white;

    GlyphPage() : texture(std::make_shared<Texture2D>(kSide, kSide, "Glyphs")), nodes(kSide) {
        texture->wrapMode = TextureWrapMode::Clamp;
        // transparent white, so that filtering at a glyph's edge only fades it
        auto& px = texture->mutablePixels();
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 0;
        stbrp_init_target(&packer, kSide, kSide, nodes.data(), static_cast<int>(nodes.size()));
        // the solid spot, sampled at its centre
        int x = 0, y = 0;
        Place(4, 4, x, y);
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) px[TopDownPixel(kSide, kSide, x + dx, y + dy) + 3] = 255;
        white = {(x + 2.0f) / kSide, 1 - (y + 2.0f) / kSide};
    }
    // a free w x h place (a pixel of padding kept around it), or false when full
    bool Place(int w, int h, int& x, int& y) {
        stbrp_rect r{};
        r.w = w + 1;
        r.h = h + 1;
        if (!stbrp_pack_rects(&packer, &r, 1) || !r.was_packed) return false;
        x = r.x;
        y = r.y;
        return true;
    }
};

struct Cache {
    std::mutex lock;
    std::vector<std::unique_ptr<GlyphPage>> pages;
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::pair<std::string, int>, std::shared_ptr<FontAtlas>> atlases;
    std::map<std::pair<std::string, bool>, std::string> resolved;
    std::set<std::string> warned;
};
Cache& C() {
    static Cache c;
    return c;
}

} // namespace

uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = b(i);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) {
        ++i;
        return n == 0 ? c : 0xFFFD;
    }
    if (n == 0) {
        ++i;
        return c;
    }
    uint32_t cp = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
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
    std::error_code ec;
    if (fontName.find('/') != std::string::npos && fs::is_regular_file(fontName, ec)) found = fontName;
    std::string base = fontName.empty() ? "DejaVuSans" : fontName;
    for (const auto& dir : FontFolders()) {
        if (!found.empty()) break;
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
    std::string file = Resolve(fontName, bold);
    if (file.empty()) return nullptr;
    int px = std::clamp(static_cast<int>(std::lround(std::isfinite(pixelSize) ? pixelSize : 14)), 4, 256);
    std::lock_guard g(C().lock);
    auto key = std::make_pair(file, px);
    auto it = C().atlases.find(key);
    if (it != C().atlases.end()) return it->second;
    auto& bytes = C().files[file];
    if (bytes.empty() && !ReadAll(file, bytes)) {
        if (C().warned.insert(file).second) Log::Warning("Could not read the font file {}", file);
        C().atlases[key] = nullptr;
        return nullptr;
    }
    auto atlas = std::make_shared<FontAtlas>(bytes, static_cast<float>(px), file);
    if (!atlas->ok()) {
        if (C().warned.insert(file).second) Log::Warning("The font file {} could not be used", file);
        atlas = nullptr;
    }
    C().atlases[key] = atlas;
    return atlas;
}

FontAtlas::FontAtlas(const std::vector<uint8_t>& ttf, float pixelSize, std::string file) : pixelSize_(pixelSize) {
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return;
    float scale = stbtt_ScaleForPixelHeight(&info, pixelSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = asc * scale;
    descent_ = desc * scale;
    lineGap_ = gap * scale;

    size_t count = 0;
    for (auto [a, b] : kRanges) count += b - a;
    // small sizes are sampled twice across for smoother edges
    int over = pixelSize < 24 ? 2 : 1;
    float area = static_cast<float>(count) * (pixelSize * over + 2) * (pixelSize + 2) * 0.75f;
    // packed into a block about as wide as the glyphs' area needs and cut to the
    // rows they fill; a block too small is tried again larger
    int width = 64;
    while (static_cast<float>(width) * width < area && width < 4096) width += 64;
    int height = std::min(4096, width * 2);
    std::vector<uint8_t> coverage;
    std::vector<std::vector<stbtt_packedchar>> packed;
    for (;;) {
        coverage.assign(static_cast<size_t>(width) * height, 0);
        packed.assign(std::size(kRanges), {});
        std::vector<stbtt_pack_range> ranges;
        for (size_t r = 0; r < std::size(kRanges); ++r) {
            packed[r].resize(kRanges[r].second - kRanges[r].first);
            stbtt_pack_range pr{};
            pr.font_size = pixelSize;
            pr.first_unicode_codepoint_in_range = static_cast<int>(kRanges[r].first);
            pr.num_chars = static_cast<int>(packed[r].size());
            pr.chardata_for_range = packed[r].data();
            ranges.push_back(pr);
        }
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, coverage.data(), width, height, 0, 1, nullptr)) return;
        stbtt_PackSetOversampling(&pc, over, 1);
        int done = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
        stbtt_PackEnd(&pc);
        if (done || (width >= 4096 && height >= 4096)) break;
        width = std::min(4096, width * 2);
        height = std::min(4096, height * 2);
    }

    // the block the glyphs used, copied into the first page with room for it
    int usedW = 1, usedH = 1;
    for (const auto& range : packed)
        for (const stbtt_packedchar& c : range) {
            usedW = std::max<int>(usedW, c.x1 + 1);
            usedH = std::max<int>(usedH, c.y1 + 1);
        }
    usedW = std::min(usedW, width);
    usedH = std::min(usedH, height);
    int bx = 0, by = 0, pageW = usedW, pageH = usedH;
    const GlyphPage* page = nullptr;
    if (usedW < GlyphPage::kSide && usedH < GlyphPage::kSide) {
        for (const auto& p : C().pages)
            if (p->Place(usedW, usedH, bx, by)) {
                page = p.get();
                break;
            }
        if (!page) {
            C().pages.push_back(std::make_unique<GlyphPage>());
            if (C().pages.back()->Place(usedW, usedH, bx, by)) page = C().pages.back().get();
        }
    }
    if (page) {
        texture_ = page->texture;
        pageW = pageH = GlyphPage::kSide;
    } else {
        // too large to share a page: a texture of its own
        texture_ = std::make_shared<Texture2D>(usedW, usedH, file);
        texture_->wrapMode = TextureWrapMode::Clamp;
        bx = by = 0;
    }
    auto& px = texture_->mutablePixels();
    for (int y = 0; y < usedH; ++y)
        for (int x = 0; x < usedW; ++x) {
            uint8_t* p = &px[TopDownPixel(pageW, pageH, bx + x, by + y)];
            p[0] = p[1] = p[2] = 255;
            p[3] = coverage[static_cast<size_t>(y) * width + x];
        }
    texture_->Apply();

    // block coordinates (0..1 of the packed block, t from the top) to the texture's (v up)
    auto U = [&](float s) { return (bx + s * width) / pageW; };
    auto V = [&](float t) { return 1 - (by + t * height) / pageH; };
    for (size_t r = 0; r < std::size(kRanges); ++r) {
        Range range{kRanges[r].first, {}};
        for (size_t i = 0; i < packed[r].size(); ++i) {
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(packed[r].data(), width, height, static_cast<int>(i), &x, &y, &q, 0);
            range.glyphs.push_back({q.x0, -q.y1, q.x1, -q.y0, U(q.s0), V(q.t1), U(q.s1), V(q.t0), x});
        }
        ranges_.push_back(std::move(range));
    }
    ok_ = true;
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
    for (const auto& r : ranges_)
        if (cp >= r.first && cp < r.first + r.glyphs.size()) return &r.glyphs[cp - r.first];
    return cp == '?' ? nullptr : Find('?');
}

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
        if (!atlas) return;
        keep.push_back(atlas);
        std::string_view s = span.text;
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] == '\n') {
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
        if (span.text.empty()) pieces.push_back({"", atlas.get(), 0, true, false});
    }
    if (pieces.empty()) return;

    std::vector<Line> lines(1);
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
            lines.emplace_back();
            lines.back().ascent = p.atlas->ascent();
            lines.back().height = p.atlas->lineHeight();
        }
        lines.back().pieces.push_back(&p);
        lines.back().width += p.width;
    }
    for (Line& l : lines) {
        while (!l.pieces.empty() && l.pieces.back()->space) {
            l.width -= l.pieces.back()->width;
            l.pieces.pop_back();
        }
    }

    float total = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        total += i + 1 < lines.size() ? lines[i].height * block.lineSpacing : lines[i].height;
    float top = height;
    if (block.vAlign == TextVAlign::Middle) top = height * 0.5f + total * 0.5f;
    if (block.vAlign == TextVAlign::Bottom) top = total;

    float y = top;
    for (const Line& l : lines) {
        float baseline = y - l.ascent;
        float x = 0;
        if (block.hAlign == TextHAlign::Center) x = (width - l.width) * 0.5f;
        if (block.hAlign == TextHAlign::Right) x = width - l.width;
        for (const Piece* p : l.pieces) {
            std::string_view s = p->text;
            for (size_t i = 0; i < s.size();) {
                const FontAtlas::Glyph* g = p->atlas->Find(NextCodepoint(s, i));
                if (!g) continue;
                if (!p->space && g->x1 > g->x0)
                    out.push_back({{x + g->x0, baseline + g->y0}, {x + g->x1, baseline + g->y1}, {g->u0, g->v0},
                                   {g->u1, g->v1}, p->atlas});
                x += g->advance;
            }
        }
        y -= l.height * block.lineSpacing;
    }
}

} // namespace engine
