/*
 * Creates the translated texts, the button glow and the ground scanner used at the end of a run
 * and for the reset. The text helpers put a LocalizedText with a key on a Text, with token
 * children where the sentence has values to fill in. The glow and the challenge line are returned
 * inactive, so the caller has to activate their objects to show them. The glow's picture is drawn
 * in code once per button size and shared through its texture key.
 */
#include "content/scenes/EndPanels.h"

#include "content/scenes/Rects.h"

#include "game/vehicle/Vehicle.h"

#include "engine/core/Application.h"
#include "engine/render/Textures.h"
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

namespace {
// the vehicle's own colliders and a pack flying to it are never ground to stand on
constexpr int kNotGround = (1 << game::Vehicle::kPlayerLayer) | (1 << 6) | (1 << 17) |
                           (1 << game::Vehicle::kCollectingLayer);
} // namespace

// Looks for a Text on the object first and on its "Label" child second. A null object is ignored;
// an object with no Text in either place only logs a warning and stays untranslated.
void Localize(GameObject* g, const std::string& key) {
    if (!g) return;
    if (!g->GetComponent<Text>())
        if (Transform* label = g->transform()->Find("Label")) g = label->gameObject();
    if (!g->GetComponent<Text>()) {
        Log::Warning("No text to translate on {} for \"{}\"", g->name, key);
        return;
    }
    g->AddComponent<LocalizedText>()->SetKey(key);
}

void AddRequirement(GameObject* badge, const std::string& key, float top) {
    RectTransform* rt = CreateRect("Requirement", badge->transform());
    rt->StretchToParent();
    rt->SetOffsetMin({12, 12});
    // Offsets are measured from the card's upper right corner with y pointing up, hence the minus:
    // a `top` of 80 starts the text 80 units below the edge.
    rt->SetOffsetMax({-12, -top});
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = 18;
    t->alignment = TextAnchor::UpperCenter;
    t->color = {1, 1, 1, 0.9f};
    t->lineSpacing = 1.1f;
    t->raycastTarget = false;
    // The token child is in place before the key is set on the text below.
    GameObject* percent = GameObject::Create("Percent", rt->transform());
    percent->AddComponent<LocalizationToken>();
    rt->gameObject()->AddComponent<LocalizedText>()->SetKey(key);
}

Image* AddButtonHint(RectTransform* button, Color color) {
    // the glow reaches this far beyond the button's edge, in canvas units
    constexpr float kMargin = 10;
    constexpr float kCorner = 8;
    // The size is read once, here. A button resized afterwards keeps the picture made for its old
    // size, so set the size before calling.
    const Vector2 size = button->sizeDelta();
    RectTransform* rt = Stretch("ExitHighLight", button->transform());
    rt->SetOffsetMin({-kMargin, -kMargin});
    rt->SetOffsetMax({kMargin, kMargin});
    Image* hint = rt->gameObject()->AddComponent<Image>();
    hint->color = color;
    hint->raycastTarget = false;
    // A 240 x 60 button gives a frame of 260 x 80, and so a texture of 520 x 160 pixels. The size
    // is the whole key, because the pixels are white and the colour comes from the Image.
    const int w = static_cast<int>(std::lround(size.x + 2 * kMargin)), h = static_cast<int>(std::lround(size.y + 2 * kMargin));
    const std::string key = "ui/hint_frame_" + std::to_string(w) + "x" + std::to_string(h);
    hint->sprite.key = key;
    // the picture, two pixels a unit: a thin bright line on the button's rounded edge
    // with a glow that fades outwards and a little inwards
    static std::set<std::string> made;
    // The insert succeeds only for a size not seen before, so equal buttons share one texture. A
    // headless run stops at the first test and draws nothing.
    if (!Application::isHeadless() && made.insert(key).second) {
        constexpr int kScale = 2;
        auto tex = std::make_shared<Texture2D>(w * kScale, h * kScale, "HintFrame");
        tex->wrapMode = TextureWrapMode::Clamp;
        // Half extents of the rectangle left after taking the corner radius off each side; 240 x
        // 60 gives 112 and 22. On the middle of the right edge px is then 8 and d comes out as 0.
        const float hx = size.x / 2 - kCorner, hy = size.y / 2 - kCorner;
        for (int y = 0; y < h * kScale; ++y)
            for (int x = 0; x < w * kScale; ++x) {
                const float px = std::abs((static_cast<float>(x) + 0.5f) / kScale - w / 2.0f) - hx;
                const float py = std::abs((static_cast<float>(y) + 0.5f) / kScale - h / 2.0f) - hy;
                // distance outside the button's rounded rectangle (negative inside)
                const float d = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f) - kCorner;
                // Full strength from 1 to 2 units outside the edge, fading to nothing at 0 and 3.
                const float line = std::clamp(1.5f - std::abs(d - 1.5f), 0.0f, 1.0f);
                // Outside, the glow falls with the square: 5 units out gives 0.5 squared times
                // 0.7, or 0.175. Inside it is gone 3 units from the edge.
                const float glow = d > 0 ? std::pow(std::clamp(1 - d / kMargin, 0.0f, 1.0f), 2.0f) * 0.7f
                                         : std::clamp(1 + d / 3, 0.0f, 1.0f) * 0.5f;
                tex->SetPixel(x, y, {1, 1, 1, std::max(line, glow)});
            }
        tex->Apply();
        Textures::Register(key, tex);
    }
    // under the label, which stays readable
    rt->transform()->SetAsFirstSibling();
    rt->gameObject()->SetActive(false);
    return hint;
}

Text* AddChallengeSummary(Transform* card, const std::string& key, Vector2 anchor, Vector2 pos, Vector2 size) {
    RectTransform* rt = CreateRect("ChallengeSummary", card);
    rt->SetAnchors(anchor, anchor);
    // The pivot equals the anchor, so `pos` runs from a point of the card to the same point of the
    // text: {0.5, 0} with {0, 20} puts the text's bottom edge 20 units above the card's.
    rt->SetPivot(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = 20;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = {1, 0.85f, 0.3f, 1};
    t->raycastTarget = false;
    for (const char* token : {"Lap", "Distance", "Kills"})
        GameObject::Create(token, rt->transform())->AddComponent<LocalizationToken>();
    rt->gameObject()->AddComponent<LocalizedText>()->SetKey(key);
    rt->gameObject()->SetActive(false);
    return t;
}

game::SafeGroundScaner* BuildSafeGroundScaner() {
    GameObject* g = GameObject::Create("SafeGroundScaner");
    g->transform()->SetPosition({0, 30, 0});
    auto* s = g->AddComponent<game::SafeGroundScaner>();
    // a vehicle's footprint; a zombie in it reads as a steep step, so the spot is passed over
    s->size = {2, 4};
    s->resolution = 3;
    // Everything except the excluded layers is checked, while landing is limited to layer 0, so a
    // box can meet things it may not land on.
    s->checkLayer = ~kNotGround;
    s->landLayer = 1 << 0;
    // From a height of 30 this reaches down to y -30, well past a road near 0.
    s->maxDistance = 60;
    return s;
}

} // namespace content::scenes
