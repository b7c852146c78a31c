// The "World" scene: the menu between stages. A showroom platform with the vehicle on
// show, a gate in front of the map previews, one camera per mode, and the canvas with
// the five mode panels (each built in content/scenes/world/), the balance, the hint
// ring and the message dialogs.

#include "content/scenes/WorldScene.h"

#include "content/road/Scenery.h"
#include "content/scenes/Diagnostics.h"

#include "content/audio/AudioContent.h"
#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

#include "game/front/DialogModal.h"
#include "game/front/MainController.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameProfiles.h"
#include "game/world/WorldController.h"
#include "game/world/WorldKeys.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/render/Render.h"

namespace content::scenes {

using namespace engine;
using namespace engine::ui;
using game::WorldController;

namespace {

/// where the map previews lie, away from the showroom
const Vector3 kMapsAt{80, 0, 0};

GameObject* Solid(PrimitiveType type, Color c, Vector3 pos, Vector3 scale, Transform* parent) {
    GameObject* g = CreatePrimitive(type, std::make_shared<Material>("World", c), parent);
    // Positions are local, so the parts of the gate and the trophy are placed from their parent's
    // origin.
    g->transform()->SetLocalPosition(pos);
    g->transform()->SetLocalScale(scale);
    return g;
}

// Named after its mode, just like the mode's panel, so that both can be found from the mode alone.
GameObject* ModeCamera(Transform* parent, WorldController::Mode mode, Vector3 at, Vector3 lookAt, float fov) {
    GameObject* g = GameObject::Create(WorldController::ModeName(mode), parent);
    g->tag = "MainCamera";
    g->transform()->SetPosition(at);
    // Turns from where the camera stands, so the position has to be set first.
    g->transform()->LookAt(lookAt);
    Camera* cam = g->AddComponent<Camera>();
    cam->fieldOfView = fov;
    cam->backgroundColor = {0.32f, 0.36f, 0.42f, 1};
    g->AddComponent<AudioListener>();
    // All five cameras carry the main camera tag and a listener, so they start switched off and
    // leave the choice to the controller that receives them.
    g->SetActive(false);
    return g;
}

game::DialogModal* Dialog(Transform* list, const std::string& name, const std::string& titleKey,
                          const std::string& textKey) {
    // The dialog covers the whole screen, and its dark fill takes the pointer, which keeps the
    // menu beneath from being clicked while the dialog is up.
    RectTransform* rt = Stretch(name, list);
    Fill(rt, {0, 0, 0, 0.55f}, true);
    auto* group = rt->gameObject()->AddComponent<CanvasGroup>();
    // Built invisible; the modal gets the group and the box to show itself with.
    group->SetAlpha(0);
    RectTransform* boxRt = Box("Box", rt->transform(), {0.5f, 0.5f}, {0, 0}, {560, 300});
    Fill(boxRt, palette::kCard, true);
    Label(Box("Title", boxRt->transform(), {0.5f, 1}, {0, -20}, {520, 50}), titleKey, 32, TextAnchor::MiddleCenter,
          palette::kAccent);
    Label(Box("Text", boxRt->transform(), {0.5f, 1}, {0, -84}, {500, 120}), textKey, 22, TextAnchor::UpperCenter,
          palette::kText, false);
    auto* d = rt->gameObject()->AddComponent<game::DialogModal>();
    d->rect = rt;
    d->box = boxRt->transform();
    d->canvasGroup = group;
    Button* ok = MenuButton("OkButton", boxRt->transform(), {0.5f, 0}, {0, 24}, {200, 56}, "OK", palette::kGo);
    ok->onClick.AddBinding(d, "Close");
    // Escape and Enter both close it: it only says something
    ok->backButton = true;
    ok->shortcutKeys = {Key::Return};
    ok->shortcutButtons = {GamepadButton::South};
    return d;
}

// World objects come first, then the canvas. The controller is created inactive, is given its
// references while the panels are built, and is switched on at the very end.
void Build() {
    game::GameProfiles::EnsureLoaded();
    RegisterRingSprite();

    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogStartDistance(15);
    RenderSettings::SetFogEndDistance(140);
    // Matches the background of the mode cameras, so distant ground fades into it without an edge.
    RenderSettings::SetFogColor({0.32f, 0.36f, 0.42f, 1});
    RenderSettings::SetAmbientLight({0.5f, 0.52f, 0.58f, 1});

    GameObject* sun = GameObject::Create("SkyLight");
    sun->transform()->SetEulerAngles({45, -35, 0});
    sun->AddComponent<Light>()->intensity = 0.95f;

    // the showroom: a platform on a floor long enough for a vehicle to drive off
    GameObject* stage = GameObject::Create("Stage");
    // The top of the floor is at y = 0 and it runs from z = -40 to 80, with the longer part ahead
    // of the platform.
    Solid(PrimitiveType::Cube, {0.2f, 0.21f, 0.24f, 1}, {0, -0.5f, 20}, {60, 1, 120}, stage->transform());
    Solid(PrimitiveType::Cylinder, {0.55f, 0.5f, 0.42f, 1}, {0, 0.05f, 0}, {7, 0.1f, 7}, stage->transform());
    GameObject* spot = GameObject::Create("ShowroomSpot", stage->transform());
    // The height of the platform's top, so that a vehicle put here stands on it.
    spot->transform()->SetPosition({0, 0.1f, 0});
    spot->transform()->SetEulerAngles({0, 35, 0});

    content::road::scenery::DressShowroom(stage->transform());

    // once the closing story is told: a cup beside the platform
    GameObject* trophy = GameObject::Create("Trophy", stage->transform());
    // To the side of the platform's middle, so the cup does not stand in the vehicle.
    trophy->transform()->SetPosition({3.4f, 0, 1.8f});
    Solid(PrimitiveType::Cylinder, {0.85f, 0.68f, 0.2f, 1}, {0, 0.35f, 0}, {0.5f, 0.35f, 0.5f}, trophy->transform());
    Solid(PrimitiveType::Cylinder, {0.95f, 0.78f, 0.25f, 1}, {0, 1.0f, 0}, {0.8f, 0.3f, 0.8f}, trophy->transform());

    // the gate in front of the map previews: closed (x = 0) until the first Campaign visit
    GameObject* gateFrame = GameObject::Create("GateFrame");
    // World position {80, 0, -14}, between the Campaign camera at z = -32 and the previews.
    gateFrame->transform()->SetPosition(kMapsAt + Vector3{0, 0, -14});
    for (float side : {-4.2f, 4.2f})
        Solid(PrimitiveType::Cube, {0.16f, 0.16f, 0.18f, 1}, {side, 2.5f, 0}, {0.6f, 5, 0.6f}, gateFrame->transform());
    // Bars and rails hang under an object of their own, so the gate can slide as one piece while
    // the posts stay.
    GameObject* gate = GameObject::Create("Gate", gateFrame->transform());
    // Bars stand 1 unit apart from x = -3.5 to 3.5. The rails are 7.8 wide and so just meet the
    // posts, whose inner faces are at 3.9 on either side.
    for (int i = 0; i < 8; ++i)
        Solid(PrimitiveType::Cube, {0.45f, 0.38f, 0.3f, 1}, {-3.5f + i, 2.2f, 0}, {0.18f, 4.2f, 0.18f}, gate->transform());
    Solid(PrimitiveType::Cube, {0.5f, 0.42f, 0.32f, 1}, {0, 4.1f, 0}, {7.8f, 0.25f, 0.2f}, gate->transform());
    Solid(PrimitiveType::Cube, {0.5f, 0.42f, 0.32f, 1}, {0, 1.2f, 0}, {7.8f, 0.25f, 0.2f}, gate->transform());

    GameObject* maps = GameObject::Create("Maps");
    maps->transform()->SetPosition(kMapsAt);

    GameObject* cameras = GameObject::Create("Cameras");
    using Mode = WorldController::Mode;
    ModeCamera(cameras->transform(), Mode::Main, {-5.5f, 2.6f, -6.5f}, {0.8f, 0.8f, 0}, 50);
    // Looks down from 8 units up at a point behind the maps' origin, so the gate stands in the
    // foreground.
    ModeCamera(cameras->transform(), Mode::Campaign, kMapsAt + Vector3{0, 8, -32}, kMapsAt + Vector3{0, 0, 12}, 55);
    ModeCamera(cameras->transform(), Mode::Vehicle, {-4, 1.8f, -4.5f}, {1.2f, 0.6f, 0}, 45);
    ModeCamera(cameras->transform(), Mode::Challenge, {5.5f, 2.4f, -6}, {-0.8f, 0.8f, 0}, 50);
    ModeCamera(cameras->transform(), Mode::Setting, {0, 6, -9}, {0, 0, 2}, 50);

    content::audio::CreateAudioBox();
    GameObject* loaderObject = GameObject::Create("SceneLoader");
    auto* loader = loaderObject->AddComponent<game::SceneLoader>();
    // the drive-off of the vehicle on show plays before the stage loads
    loader->exitLifetime = 0.6f;

    // ---- canvas ----
    Canvas* canvas = MenuCanvas("Canvas");
    Transform* root = canvas->transform();
    RectTransform* modes = Stretch("Modes", root);

    GameObject* controller = GameObject::Create("WorldController");
    controller->tag = "GameController";
    // Kept inactive so that the components added below do not start before their references are
    // set.
    controller->SetActive(false);
    auto* world = controller->AddComponent<WorldController>();
    controller->AddComponent<game::MainController>();
    controller->AddComponent<game::WorldKeys>();
    world->cameras = cameras;
    world->modeList = modes->gameObject();
    world->maps = maps;
    world->campaignScene.gate = gate;
    world->showroomSpot = spot->transform();
    world->endStoryObjects = {trophy};

    // The bundle each panel builder gets: controller, loader, canvas root and showroom. It is
    // passed by reference and lives only until Build returns, so a builder must not keep its
    // address.
    world::WorldBuild b{world, loader, root, stage->transform()};
    auto panel = [&](Mode m, void (*build)(RectTransform*, world::WorldBuild&)) {
        // Panels fill the "Modes" rectangle, which was the first child of the canvas; what is
        // added to the root later is drawn over them.
        RectTransform* p = Stretch(WorldController::ModeName(m), modes->transform());
        auto* g = p->gameObject()->AddComponent<CanvasGroup>();
        g->SetAlpha(0);
        // Alpha 0 only hides a panel. Without these two switches the invisible buttons of all five
        // panels would lie over one another and still take clicks.
        g->interactable = false;
        g->blocksRaycasts = false;
        // The builder runs last, so it finds a panel that already fills the screen and has its
        // group.
        build(p, b);
    };
    panel(Mode::Main, world::BuildMainPanel);
    panel(Mode::Campaign, world::BuildCampaignPanel);
    panel(Mode::Vehicle, world::BuildVehiclePanel);
    panel(Mode::Challenge, world::BuildChallengePanel);
    panel(Mode::Setting, world::BuildSettingPanel);

    // the balance, above every panel
    RectTransform* balance = Box("Balance", root, {1, 1}, {-24, -20}, {260, 52});
    Fill(balance, {0, 0, 0, 0.45f});
    RectTransform* coin = Box("Coin", balance->transform(), {0, 0.5f}, {8, 0}, {40, 40});
    Fill(coin, {0.95f, 0.78f, 0.2f, 1});
    // An empty key makes a label without translation, so the letter set here stays in every
    // language.
    Label(Stretch("G", coin->transform()), "", 24, TextAnchor::MiddleCenter, {0.45f, 0.3f, 0.05f, 1})->text = "G";
    RectTransform* amount = Box("Money", balance->transform(), {1, 0.5f}, {-14, 0}, {196, 44});
    // Starts empty and right-aligned, so the digits grow to the left, towards the coin; the
    // controller supplies the amount.
    world->money = Label(amount, "", 28, TextAnchor::MiddleRight);

    RectTransform* ring = Box("HighLight", root, {0.5f, 0.5f}, {0, 0}, {110, 110});
    // Fill leaves the pointer off by default, which matters here: a ring lying on a button must
    // not swallow the click it points to.
    Image* ringImage = Fill(ring, {1, 0.85f, 0.25f, 1});
    ringImage->sprite.key = kRingSprite;
    // Overrides the central place given by Box and parks the ring out of view until the controller
    // has something to point at.
    ring->transform()->SetPosition({-720, -720, 0});
    world->highLight = ringImage;

    // Added after the balance and the ring, so an open dialog covers them too.
    RectTransform* dialogs = Stretch("Dialogs", root);
    // The controller gets just the list, and the results of the Dialog calls are dropped, so the
    // object names "NoG" and "ChallengeForbidden" are what tells the dialogs apart.
    world->dialogModalList = dialogs->gameObject();
    Dialog(dialogs->transform(), "NoG", "Dialog/NoGTitle", "Dialog/NoG");
    Dialog(dialogs->transform(), "ChallengeForbidden", "Dialog/ChallengeForbiddenTitle", "Dialog/ChallengeForbidden");

    // what a designer looks at while laying out the menu; never shown to a player
    Text* debug = Label(Box("DebugInfo", root, {0, 0}, {8, 8}, {400, 24}), "", 14, TextAnchor::LowerLeft,
                        palette::kDim, false);
    debug->text = "World menu";
    world->debugObjects = {debug->gameObject()};

    AddDiagnostics();
    // Has to stay behind all the wiring above: from here on the controller runs with its cameras,
    // panels, dialogs and labels in place.
    controller->SetActive(true);
}

} // namespace

void RegisterWorld() { SceneManager::Register("World", Build); }

} // namespace content::scenes
