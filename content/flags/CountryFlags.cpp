/*
 * Draws country flags pixel by pixel. A design is a function from a place on the flag to a colour,
 * and designs nest: a disc or a canton wraps another painter and asks it for the colour wherever
 * its own shape does not cover. The list of designs pairs such functions with country codes, Paint
 * samples each one into a texture, and the first call to CountryFlags runs it all and keeps the
 * table, which later calls share.
 */
#include "content/flags/CountryFlags.h"


#include <cmath>
#include <functional>

namespace content {
namespace {

using engine::Color;
using engine::Texture2D;

// Radii and cross widths below are in pixels of this grid, while bands and cantons are fractions
// of it. A new kW or kH therefore stretches the bands but leaves discs and crosses at their old
// pixel size.
constexpr int kW = 30, kH = 20;

// Takes red, green and blue from the low three bytes and ignores higher bits; alpha is 1. For
// example 0xFF9933 gives 1, 0.6, 0.2.
Color Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, 1};
}

// Hex is not constexpr, so these may be filled in only during static initialization. Code that
// runs earlier, such as another file's static initializer calling CountryFlags, could find them
// still zero.
const Color kRed = Hex(0xD52B1E), kWhite = Hex(0xFFFFFF), kBlue = Hex(0x0038A8), kNavy = Hex(0x012169),
            kGreen = Hex(0x009246), kYellow = Hex(0xFFCD00), kBlack = Hex(0x000000), kOrange = Hex(0xFF9933);

/// a picture painted by a function of the pixel's place, u across and v down, both 0..1
using Painter = std::function<Color(float u, float v)>;

std::shared_ptr<Texture2D> Paint(const std::string& name, const Painter& paint) {
    auto t = std::make_shared<Texture2D>(kW, kH, name);
    t->filterMode = engine::FilterMode::Bilinear;
    t->wrapMode = engine::TextureWrapMode::Clamp;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The added half samples the pixel's middle: x runs 0 to 29 and u from about 0.017 to
            // 0.983, so a painter called from here never sees exactly 0 or 1.
            const float u = (static_cast<float>(x) + 0.5f) / kW;
            const float v = 1 - (static_cast<float>(y) + 0.5f) / kH; // row 0 is the bottom
            t->SetPixel(x, y, paint(u, v));
        }
    t->Apply();
    return t;
}

Painter Vertical(std::vector<Color> bands) {
    // The band is u times the count, rounded down: with three bands, u 0.5 gives 1.5 and so band
    // 1. The min keeps u = 1 in the last band. The list must not be empty, as size() - 1 would
    // wrap round.
    return [bands](float u, float) { return bands[std::min(bands.size() - 1, static_cast<size_t>(u * bands.size()))]; };
}
Painter Horizontal(std::vector<Color> bands) {
    // The first colour is the top band, since v grows downwards. Bands are equal, so repeating a
    // colour widens it: "co" lists yellow twice among four and gets a yellow upper half.
    return [bands](float, float v) { return bands[std::min(bands.size() - 1, static_cast<size_t>(v * bands.size()))]; };
}
/// a Nordic cross, its upright a third in from the hoist
Painter Nordic(Color field, Color cross, Color inner = Color{0, 0, 0, 0}) {
    // An inner colour with zero alpha, the default, means a plain cross. Otherwise the inner test
    // must come first, because its 1.5 pixel half-width lies wholly inside the 3 pixel half-width
    // of the outer cross.
    return [=](float u, float v) {
        const float du = std::abs(u - 0.36f) * kW, dv = std::abs(v - 0.5f) * kH;
        if (inner.a > 0 && (du < 1.5f || dv < 1.5f)) return inner;
        return du < 3 || dv < 3 ? cross : field;
    };
}
Painter Disc(Painter field, Color disc, float radius, float cu = 0.5f) {
    return [=](float u, float v) {
        // Offsets are turned into pixels before measuring, so the disc is round on a 30 by 20
        // picture. Only cu can move it; it stays at mid-height. Nested discs cut each other: "tr"
        // lays a red one, a little to the right, over a white one and leaves a crescent.
        const float du = (u - cu) * kW, dv = (v - 0.5f) * kH;
        return du * du + dv * dv < radius * radius ? disc : field(u, v);
    };
}
Painter Canton(Painter field, Color canton, float width, float height) {
    // Covers the top left corner. Heights of 7/13 for "us" and 5/9 for "gr" end the canton on a
    // stripe's edge, as those fields have 13 and 9 stripes.
    return [=](float u, float v) { return u < width && v < height ? canton : field(u, v); };
}

struct Entry {
    const char* code;
    Painter paint;
};

std::vector<Entry> Designs() {
    // Captured by value below, because the painters outlive this function's locals.
    const Painter plainRed = [](float, float) { return kRed; };
    return {
        {"de", Horizontal({kBlack, kRed, kYellow})},
        {"at", Horizontal({kRed, kWhite, kRed})},
        {"nl", Horizontal({kRed, kWhite, Hex(0x21468B)})},
        {"ru", Horizontal({kWhite, kBlue, kRed})},
        {"hu", Horizontal({kRed, kWhite, Hex(0x477050)})},
        {"pl", Horizontal({kWhite, Hex(0xDC143C)})},
        {"ua", Horizontal({Hex(0x0057B7), Hex(0xFFD700)})},
        {"id", Horizontal({kRed, kWhite})},
        {"co", Horizontal({kYellow, kYellow, Hex(0x003893), kRed})},
        {"es", Horizontal({Hex(0xAA151B), kYellow, kYellow, Hex(0xAA151B)})},
        {"ar", Disc(Horizontal({Hex(0x74ACDF), kWhite, Hex(0x74ACDF)}), Hex(0xF6B40E), 2.2f)},
        {"in", Disc(Horizontal({kOrange, kWhite, Hex(0x138808)}), Hex(0x000080), 2.5f)},
        {"fr", Vertical({Hex(0x002395), kWhite, Hex(0xED2939)})},
        {"it", Vertical({kGreen, kWhite, Hex(0xCE2B37)})},
        {"be", Vertical({kBlack, Hex(0xFDDA24), Hex(0xEF3340)})},
        {"ie", Vertical({Hex(0x169B62), kWhite, kOrange})},
        {"ro", Vertical({Hex(0x002B7F), Hex(0xFCD116), Hex(0xCE1126)})},
        {"mx", Disc(Vertical({Hex(0x006847), kWhite, Hex(0xCE1126)}), Hex(0x8C5A2B), 2.5f)},
        {"pt", Disc(Vertical({Hex(0x006600), Hex(0x006600), kRed, kRed, kRed}), kYellow, 3.5f, 0.4f)},
        {"ca", [](float u, float v) {
             if (u < 0.25f || u > 0.75f) return kRed;
             const float du = (u - 0.5f) * kW, dv = (v - 0.5f) * kH;
             // The sum of the two distances makes a diamond, here reaching 4.5 pixels from the
             // centre each way.
             return std::abs(du) + std::abs(dv) < 4.5f ? kRed : kWhite;
         }},
        {"se", Nordic(Hex(0x006AA7), Hex(0xFECC00))},
        {"dk", Nordic(Hex(0xC8102E), kWhite)},
        {"no", Nordic(Hex(0xBA0C2F), kWhite, Hex(0x00205B))},
        {"fi", Nordic(kWhite, Hex(0x003580))},
        {"ch", [plainRed](float u, float v) {
             const float du = std::abs(u - 0.5f) * kW, dv = std::abs(v - 0.5f) * kH;
             return (du < 1.8f && dv < 6) || (dv < 1.8f && du < 6) ? kWhite : plainRed(u, v);
         }},
        {"jp", Disc([](float, float) { return kWhite; }, Hex(0xBC002D), 5.5f)},
        {"tr", Disc(Disc([](float, float) { return Hex(0xE30A17); }, kWhite, 5, 0.4f), Hex(0xE30A17), 4, 0.45f)},
        {"kr", Disc([](float, float) { return kWhite; }, Hex(0xCD2E3A), 4.5f)},
        {"cn", [](float u, float v) {
             const float du = (u - 0.2f) * kW, dv = (v - 0.3f) * kH;
             return std::abs(du) + std::abs(dv) < 3 ? Hex(0xFFDE00) : Hex(0xDE2910);
         }},
        {"br", Disc([](float u, float v) {
             // Weighting the horizontal distance by 0.66 widens the diamond: it reaches 8 pixels
             // up and down but 8 / 0.66, about 12, to each side.
             return std::abs(u - 0.5f) * kW * 0.66f + std::abs(v - 0.5f) * kH < 8 ? Hex(0xFEDF00) : Hex(0x009C3B);
         }, Hex(0x002776), 4)},
        {"us", Canton([](float, float v) { return static_cast<int>(v * 13) % 2 == 0 ? Hex(0xB22234) : kWhite; },
                      Hex(0x3C3B6E), 0.4f, 7.0f / 13)},
        {"gb", [](float u, float v) {
             const float du = std::abs(u - 0.5f) * kW, dv = std::abs(v - 0.5f) * kH;
             // Order is layering here: the first test that holds wins, so the upright cross covers
             // the diagonals and each red core covers its white edge.
             if (du < 1.5f || dv < 1.5f) return Hex(0xC8102E);
             if (du < 3 || dv < 3) return kWhite;
             // pixels from the nearer of the two diagonals
             const float scale = kW * kH / std::sqrt(static_cast<float>(kW * kW + kH * kH));
             // The scale, about 16.6, turns a difference in u and v into true pixel distance from
             // the diagonal. A difference of 0.05 is 0.8 pixels and red, 0.1 is 1.7 and white, 0.2
             // is 3.3 and navy.
             const float diagonal = scale * std::min(std::abs(u - v), std::abs(u - (1 - v)));
             if (diagonal < 1.2f) return Hex(0xC8102E);
             if (diagonal < 2.4f) return kWhite;
             return kNavy;
         }},
        {"au", Canton([](float u, float v) {
             const float du = (u - 0.75f) * kW, dv = (v - 0.6f) * kH;
             return du * du + dv * dv < 2.5f ? kWhite : kNavy;
         }, Hex(0xC8102E), 0.5f, 0.5f)},
        {"gr", Canton([](float, float v) { return static_cast<int>(v * 9) % 2 == 0 ? Hex(0x0D5EAF) : kWhite; },
                      Hex(0x0D5EAF), 0.37f, 5.0f / 9)},
        {"cz", [](float u, float v) {
             // The triangle's edge moves with the row: at mid-height it reaches u 0.5, at v 0.25
             // only 0.25, and at the top and bottom edges 0.
             if (u < 0.5f * (1 - std::abs(v - 0.5f) * 2)) return Hex(0x11457E);
             return v < 0.5f ? kWhite : Hex(0xD7141A);
         }},
    };
}

} // namespace

// The local static is built once, even if threads race to the first call, and holds a reference
// until the program ends. Callers share that one table, so it is handed out as const.
std::shared_ptr<const game::CountryFlag> CountryFlags() {
    static const std::shared_ptr<const game::CountryFlag> table = [] {
        auto t = std::make_shared<game::CountryFlag>();
        // each texture is named by its lowercase code, as the table finds them
        for (const Entry& e : Designs()) t->flag.push_back(Paint(e.code, e.paint));
        // no country known: a grey field with a white globe
        t->defaultFlag = Paint("unknown", [](float u, float v) {
                                       const float du = (u - 0.5f) * kW, dv = (v - 0.5f) * kH;
                                       const float r = std::sqrt(du * du + dv * dv);
                                       // A ring from 5.2 to 6.5 pixels plus two crossing lines.
                                       // The centre falls between pixels, so the 0.7 limit catches
                                       // one pixel on either side and each line is two pixels
                                       // thick.
                                       if (r < 6.5f && (r > 5.2f || std::abs(du) < 0.7f || std::abs(dv) < 0.7f))
                                           return kWhite;
                                       return Hex(0x6B7280);
                                   });
        return t;
    }();
    return table;
}

} // namespace content
