// The "QuickStart" scene, reached from the Campaign panel: the player's own vehicles on a
// turntable, one at a time, the arrows that step through them, and one button that drives
// the furthest stage open to the player with the vehicle in view.

#include "content/audio/AudioContent.h"
#include "content/scenes/Staging.h"
#include "content/scenes/Widgets.h"

#include "game/front/SceneLoader.h"
#include "game/run/GameProfiles.h"
#include "game/world/CampaignController.h"
#include "game/world/StageButton.h"

#include "engine/audio/AudioListener.h"
#include "engine/render/Render.h"
#include "engine/ui/EventTrigger.h"

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

namespace {

/// the last campaign stage the player has opened; the first stage for a new player
const game::GameProfile* FurthestOpenStage() {
    const game::GameProfile* pick = nullptr;
    for (const std::string& name : game::GameProfiles::CampaignNames()) {
        const game::GameProfile* p = game::GameProfiles::Find(name);
        if (p && (!pick || game::FindMap(name))) pick = p;
    }
    return pick;
}

GameObject* Solid(PrimitiveType type, Color c, Vector3 pos, Vector3 scale) {
    GameObject* g = CreatePrimitive(type, std::make_shared<Material>("QuickStart", c));
    g->transform()->SetPosition(pos);
    g->transform()->SetLocalScale(scale);
    return g;
}

void Build() {
    game::GameProfiles::EnsureLoaded();
    RenderSettings::SetFog(false);
    RenderSettings::SetAmbientLight({0.5f, 0.52f, 0.58f, 1});
    SkyLight(0.9f);
    // the turntable's top is where a vehicle template stands, y = 0
    Solid(PrimitiveType::Cube, {0.2f, 0.21f, 0.24f, 1}, {0, -0.6f, 0}, {200, 1, 200});
    Solid(PrimitiveType::Cylinder, {0.55f, 0.5f, 0.42f, 1}, {0, -0.05f, 0}, {7, 0.1f, 7});

    GameObject* camera = GameObject::Create("Camera");
    camera->transform()->SetPosition({0, 3.6f, -12.5f});
    camera->transform()->LookAt({0, 0.9f, 0});
    ViewingCamera(camera);

    content::audio::CreateAudioBox();
    auto* loader = GameObject::Create("SceneLoader")->AddComponent<game::SceneLoader>();

    Canvas* canvas = MenuCanvas("Canvas");
    Transform* root = canvas->transform();
    GameObject* controller = GameObject::Create("CampaignController");
    controller->SetActive(false);
    auto* chooser = controller->AddComponent<game::CampaignController>();

    // behind the buttons: the wheel steps through the vehicles
    RectTransform* wheel = Stretch("ScrollArea", root);
    Fill(wheel, {0, 0, 0, 0}, true);
    wheel->gameObject()->AddComponent<EventTrigger>()->On(EventTriggerType::Scroll).AddBinding(chooser, "ScrollVehicles");

    Label(Box("Title", root, {0.5f, 1}, {0, -20}, {900, 60}), "QuickStart/Title", 40, TextAnchor::MiddleCenter,
          palette::kAccent);
    RectTransform* plate = Box("NamePlate", root, {0.5f, 1}, {0, -88}, {420, 56});
    Fill(plate, {0, 0, 0, 0.45f});
    chooser->vehicleName = Label(Stretch("Name", plate->transform()), "", 32);

    Button* prev = MenuButton("PrevVehicle", root, {0, 0.5f}, {24, 0}, {72, 120}, "Showroom/Prev", palette::kButton, 40);
    prev->onClick.AddBinding(chooser, "PrevPlayerVehicle");
    prev->shortcutKeys = {Key::Left, Key::A};
    prev->shortcutButtons = {GamepadButton::LeftShoulder};
    Button* next = MenuButton("NextVehicle", root, {1, 0.5f}, {-24, 0}, {72, 120}, "Showroom/Next", palette::kButton, 40);
    next->onClick.AddBinding(chooser, "NextPlayerVehicle");
    next->shortcutKeys = {Key::Right, Key::D};
    next->shortcutButtons = {GamepadButton::RightShoulder};

    const game::GameProfile* stage = FurthestOpenStage();
    Button* go = MenuButton("StartButton", root, {1, 0}, {-24, 24}, {260, 84}, "", palette::kGo);
    Label(Box("Text", go->transform(), {0.5f, 1}, {0, -6}, {250, 40}), "QuickStart/Drive", 28);
    Text* which = Label(Box("Stage", go->transform(), {0.5f, 0}, {0, 6}, {250, 30}), "", 18, TextAnchor::MiddleCenter,
                        palette::kText, false);
    if (stage) {
        // the token first, so that the first translation already finds it
        auto* loc = which->gameObject()->AddComponent<LocalizedText>();
        loc->SetToken("Stage", stage->name);
        loc->SetKey("QuickStart/Stage");
        // the stage first, then the change of scene with no flag: a campaign run
        go->onClick.AddBinding(chooser, "StartGame", stage);
        go->onClick.AddBinding(loader, "LoadAsync", std::string("Game"));
    } else {
        go->interactable = false;
    }
    go->shortcutKeys = {Key::Space};
    go->shortcutButtons = {GamepadButton::Start};

    Button* back = MenuButton("BackButton", root, {0, 0}, {24, 24}, {180, 56}, "World/Back");
    back->backButton = true;
    back->onClick.AddBinding(loader, "SetFlag", std::string("Campaign"));
    back->onClick.AddBinding(loader, "LoadAsync", std::string("World"));

    controller->SetActive(true);
}

} // namespace

void RegisterQuickStart() { SceneManager::Register("QuickStart", Build); }

} // namespace content::scenes
