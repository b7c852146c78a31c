#include "content/scenes/EndPanels.h"

#include "game/vehicle/Vehicle.h"

#include "engine/ui/UI.h"

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

namespace {
// the vehicle's own colliders and a pack flying to it are never ground to stand on
constexpr int kNotGround = (1 << game::Vehicle::kPlayerLayer) | (1 << 6) | (1 << 17) |
                           (1 << game::Vehicle::kCollectingLayer);
} // namespace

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
    rt->SetOffsetMax({-12, -top});
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = 18;
    t->alignment = TextAnchor::UpperCenter;
    t->color = {1, 1, 1, 0.9f};
    t->lineSpacing = 1.1f;
    t->raycastTarget = false;
    GameObject* percent = GameObject::Create("Percent", rt->transform());
    percent->AddComponent<LocalizationToken>();
    rt->gameObject()->AddComponent<LocalizedText>()->SetKey(key);
}

Text* AddChallengeSummary(Transform* card, const std::string& key, Vector2 anchor, Vector2 pos, Vector2 size) {
    RectTransform* rt = CreateRect("ChallengeSummary", card);
    rt->SetAnchors(anchor, anchor);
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
    s->checkLayer = ~kNotGround;
    s->landLayer = 1 << 0;
    s->maxDistance = 60;
    return s;
}

} // namespace content::scenes
