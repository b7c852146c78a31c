/*
 * Makes the basic pieces of a menu by stacking components on rectangles: Box and Stretch create
 * the rectangle, Fill and Label add an image or a text to it, and MenuButton combines all of
 * these. Each builder returns the component it made, so the caller can go on to set bindings,
 * shortcuts or a sprite. Text is translated by a LocalizedText beside it, which NameToken extends
 * with the player's name. The ring picture is the one piece of shared state, registered once under
 * its key.
 */
#include "content/scenes/Widgets.h"

#include "game/data/PlayerData.h"

#include "engine/core/Application.h"
#include "engine/render/Textures.h"

#include <algorithm>
#include <cmath>

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

RectTransform* Box(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    RectTransform* rt = CreateRect(name, parent);
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(anchor);
    // With both anchors on one point, the size delta is the full size.
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

RectTransform* Stretch(const std::string& name, Transform* parent) {
    RectTransform* rt = CreateRect(name, parent);
    rt->StretchToParent();
    return rt;
}

Image* Fill(RectTransform* rt, Color c, bool catchesPointer) {
    Image* img = rt->gameObject()->AddComponent<Image>();
    img->color = c;
    img->raycastTarget = catchesPointer;
    return img;
}

Text* Label(RectTransform* rt, const std::string& key, int size, TextAnchor align, Color c, bool bold) {
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = size;
    t->alignment = align;
    t->color = c;
    t->bold = bold;
    t->raycastTarget = false;
    // With an empty key there is no translator, and the caller may write the text itself.
    if (!key.empty()) rt->gameObject()->AddComponent<LocalizedText>()->SetKey(key);
    return t;
}

Button* MenuButton(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                   const std::string& key, Color c, int fontSize) {
    // pivoted at its centre, so that the hint ring lands on the middle of the button
    RectTransform* rt = Box(name, parent, anchor, pos + Vector2{(0.5f - anchor.x) * size.x, (0.5f - anchor.y) * size.y}, size);
    // Box has pivoted the rectangle at `anchor`; the position passed to it already allows for this
    // change. For anchor {1, 0}, position {-24, 24} and size {260, 84} the centre is at {-154,
    // 66}, which keeps the right edge 24 units from the parent's.
    rt->SetPivot({0.5f, 0.5f});
    Fill(rt, c, true);
    Button* b = rt->gameObject()->AddComponent<Button>();
    // lit under the mouse, darker while held
    b->colors.normal = {0.86f, 0.86f, 0.86f, 1};
    b->colors.highlighted = Color::white();
    b->colors.pressed = {0.62f, 0.62f, 0.62f, 1};
    RectTransform* label = Stretch("Label", rt->transform());
    label->SetOffsetMin({8, 4});
    label->SetOffsetMax({-8, -4});
    Label(label, key, fontSize);
    return b;
}

Canvas* MenuCanvas(const std::string& name, int sortingOrder) {
    Canvas* c = CreateCanvas(name, {1280, 720}, 0.5f);
    c->sortingOrder = sortingOrder;
    return c;
}

void RegisterRingSprite() {
    static bool made = false;
    // A headless run draws nothing and needs no texture.
    if (Application::isHeadless() || made) return;
    made = true;
    constexpr int n = 96;
    auto tex = std::make_shared<Texture2D>(n, n, "HintRing");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Opaque at radius 0.82, fading to nothing at 0.70 and 0.94, so the ring ends before
            // the texture's edge at 1.
            tex->SetPixel(x, y, {1, 1, 1, std::clamp(1 - std::abs(r - 0.82f) / 0.12f, 0.0f, 1.0f)});
        }
    tex->Apply();
    Textures::Register(kRingSprite, tex);
}

void NameToken(Text* t, const std::string& key, const std::string& keyWithoutName) {
    const std::string& name = game::Data::Player().name;
    const bool nameless = name.empty() && !keyWithoutName.empty();
    // the token first, so that the first translation already finds it
    GameObject* token = GameObject::Create("Name", t->transform());
    token->AddComponent<LocalizationToken>()->SetValue(name);
    // A text made by Label with a key has its translator already; a second one would compete for
    // the same text.
    auto* loc = t->GetComponent<LocalizedText>();
    if (!loc) loc = t->gameObject()->AddComponent<LocalizedText>();
    loc->SetKey(nameless ? keyWithoutName : key);
}

} // namespace content::scenes
