// The Campaign panel: the stage map. One page per map (the stages whose names share
// the part before the dot: "1.1" ... "1.4" are map 1), in campaign order; each page a
// title and a "List" of stage entries, each entry a "StageButton" with its badges and
// its reward bubble. Arrows at the sides page through the maps.

#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

#include "game/run/GameProfiles.h"
#include "game/world/StageButton.h"

#include <map>
#include <string>
#include <vector>

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

namespace {

constexpr float kEntryWidth = 200;
constexpr float kEntryGap = 24;

struct MapPage {
    std::string key;
    std::vector<std::string> stages;
};

std::vector<MapPage> Pages() {
    std::vector<MapPage> pages;
    for (const std::string& name : game::GameProfiles::CampaignNames()) {
        const std::string key = name.substr(0, name.find('.'));
        if (pages.empty() || pages.back().key != key) pages.push_back({key, {}});
        pages.back().stages.push_back(name);
    }
    return pages;
}

Image* Badge(Transform* parent, const char* name, float x, const std::string& key) {
    RectTransform* rt = Box(name, parent, {0.5f, 0}, {x, 12}, {58, 26});
    Image* img = Fill(rt, {0.3f, 0.31f, 0.35f, 1});
    Label(Stretch("Label", rt->transform()), key, 12, TextAnchor::MiddleCenter, {0.08f, 0.08f, 0.1f, 1});
    return img;
}

void StageEntry(Transform* list, const std::string& stage, float x, WorldBuild& b) {
    RectTransform* entry = Box(stage, list, {0.5f, 0.5f}, {x, 0}, {kEntryWidth, 230});
    RectTransform* buttonRt = Box("StageButton", entry->transform(), {0.5f, 1}, {0, 0}, {kEntryWidth, 230});
    Fill(buttonRt, palette::kCard, true);
    auto* button = buttonRt->gameObject()->AddComponent<Button>();
    button->colors.normal = {0.86f, 0.86f, 0.86f, 1};
    button->colors.highlighted = Color::white();
    button->colors.pressed = {0.62f, 0.62f, 0.62f, 1};
    button->colors.disabled = {0.5f, 0.5f, 0.5f, 0.6f};
    Label(Box("Name", buttonRt->transform(), {0.5f, 1}, {0, -24}, {180, 70}), "", 48)->text = stage;
    Label(Box("Caption", buttonRt->transform(), {0.5f, 1}, {0, -100}, {180, 40}), "World/Stage", 18,
          TextAnchor::MiddleCenter, palette::kDim, false);

    auto* s = buttonRt->gameObject()->AddComponent<game::StageButton>();
    s->gameProfile = game::GameProfiles::Find(stage);
    s->missingProfile = stage;
    Transform* badges = Box("Badges", buttonRt->transform(), {0.5f, 0}, {0, 0}, {kEntryWidth, 50})->transform();
    s->killBadge = Badge(badges, "Kill", -64, "World/BadgeKill");
    s->lootBadge = Badge(badges, "Loot", 0, "World/BadgeLoot");
    s->timeBadge = Badge(badges, "Time", 64, "World/BadgeTime");
    s->badgeColor = {1, 0.8f, 0.25f, 1};

    // the reward bubble sits in the entry's upper right corner, over its button
    Button* bubble = MenuButton("BadgeReward", entry->transform(), {1, 1}, {-6, -6}, {100, 40}, "",
                                {0.95f, 0.78f, 0.2f, 1}, 20);
    s->badgeReward = bubble->gameObject();
    s->badgeRewardAmount = bubble->transform()->Find("Label")->GetComponent<Text>();
    s->badgeRewardAmount->color = {0.3f, 0.18f, 0.02f, 1};
    bubble->onClick.AddBinding(s, "TakeBadgeReward");

    // the scene change first (it waits for the drive-off), the stage's own start second
    button->onClick.AddBinding(b.loader, "LoadAsync", std::string("Game"));
}

} // namespace

void BuildCampaignPanel(RectTransform* panel, WorldBuild& b) {
    PanelTitle(panel, "World/CampaignTitle");
    RectTransform* mapList = Box("Maps", panel->transform(), {0.5f, 0.5f}, {0, -30}, {960, 400});
    b.world->campaignScene.mapList = mapList;

    for (const MapPage& page : Pages()) {
        RectTransform* rt = Stretch(page.key, mapList->transform());
        // a page takes the pointer only while it is on show
        auto* group = rt->gameObject()->AddComponent<CanvasGroup>();
        group->SetAlpha(0);
        group->interactable = false;
        group->blocksRaycasts = false;
        RectTransform* title = Box("Title", rt->transform(), {0.5f, 1}, {0, 0}, {900, 60});
        Label(title, "Map/" + page.key, 34, TextAnchor::MiddleCenter);
        Transform* list = Box("List", rt->transform(), {0.5f, 0}, {0, 20}, {960, 240})->transform();
        const float n = static_cast<float>(page.stages.size());
        for (size_t i = 0; i < page.stages.size(); ++i) {
            const float x = (static_cast<float>(i) - (n - 1) / 2) * (kEntryWidth + kEntryGap);
            StageEntry(list, page.stages[i], x, b);
        }
    }

    Button* prev = MenuButton("PrevButton", panel->transform(), {0, 0.5f}, {24, -30}, {72, 120}, "", palette::kButton, 40);
    prev->transform()->Find("Label")->GetComponent<Text>()->text = "<";
    Button* next = MenuButton("NextButton", panel->transform(), {1, 0.5f}, {-24, -30}, {72, 120}, "", palette::kButton, 40);
    next->transform()->Find("Label")->GetComponent<Text>()->text = ">";
    prev->onClick.AddBinding(b.world, "PrevMap");
    prev->shortcutKeys = {Key::Left};
    next->shortcutKeys = {Key::Right};
    prev->shortcutButtons = {GamepadButton::LeftShoulder};
    next->shortcutButtons = {GamepadButton::RightShoulder};
    next->onClick.AddBinding(b.world, "NextMap");
    b.world->campaignScene.prevBtn = prev;
    b.world->campaignScene.nextBtn = next;
    // straight to a run with a vehicle of the player's choice
    Button* quick = MenuButton("QuickStartButton", panel->transform(), {1, 0}, {-24, 24}, {240, 56}, "World/QuickStart",
                               palette::kGo);
    quick->onClick.AddBinding(b.loader, "LoadAsync", std::string("QuickStart"));
    BackButton(panel, b);
}

} // namespace content::scenes::world
