// The Vehicle panel: the showroom's card over the vehicle on show (name, skill, one row
// per attribute, the unlock panel), the arrows and the paint button, and behind it all
// the drag area that turns the camera around the platform.

#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

#include "engine/anim/Animator.h"
#include "engine/anim/DollyPath.h"
#include "engine/render/Render.h"
#include "engine/ui/EventTrigger.h"

#include <cmath>

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

namespace {

constexpr float kRowHeight = 46;
/// the camera's circle: wide enough that the longest truck of the roster stays in view
constexpr float kDollyRadius = 12.5f, kDollyHeight = 3.4f;
constexpr float kLookSide = -kDollyRadius, kLookAhead = 0.2f * kDollyRadius;

/// a bar: the highest level in a dim fill, the level now over it; both grow from the left
void Bar(Transform* row) {
    RectTransform* bar = Box("Bar", row, {0, 0.5f}, {108, 0}, {120, 14});
    Fill(bar, {0, 0, 0, 0.5f});
    for (auto [name, c] : {std::pair{"Max", Color{0.4f, 0.42f, 0.48f, 1}}, std::pair{"Now", palette::kAccent}}) {
        RectTransform* fill = Stretch(name, bar->transform());
        fill->SetAnchorMax({0, 1});
        Fill(fill, c);
    }
}

void AttributeRow(Transform* list, game::VehicleAttributeType type, int index, WorldBuild& b) {
    const std::string name = game::VehicleAttributeName(type);
    RectTransform* row = Box(name, list, {0, 1}, {0, -index * kRowHeight}, {380, kRowHeight - 4});
    Label(Box("Label", row->transform(), {0, 0.5f}, {0, 0}, {104, 36}), "Showroom/" + name, 16, TextAnchor::MiddleLeft,
          palette::kDim);
    Bar(row->transform());
    Button* up = MenuButton("UpgradeBtn", row->transform(), {1, 0.5f}, {0, 0}, {142, 40}, "", palette::kGo, 14);
    up->onClick.AddBinding(b.world, "Upgrade", row->transform());
    // the button's own parts: its label above, the price below
    Label(Box("Text", up->transform(), {0.5f, 1}, {0, -2}, {136, 16}), "Showroom/Upgrade", 12);
    Label(Box("Cost", up->transform(), {0.5f, 0}, {0, 2}, {136, 22}), "", 18);
}

/// a lamp of the showroom's own riding above the camera's cart: the faces the player looks
/// at are always lit, so that every paint reads from wherever the camera stands
void ShowroomLight(Transform* cart) {
    GameObject* lamp = GameObject::Create("ShowroomLight", cart);
    lamp->transform()->SetLocalPosition({0, 2.5f, 0});
    auto* light = lamp->AddComponent<Light>();
    light->type = LightType::Spot;
    light->color = {1, 0.96f, 0.88f, 1};
    light->intensity = 1.6f;
    light->range = 30;
    light->spotAngle = 50;
}

/// the camera's circle around the platform; the cart drifts on it until dragged
void Dolly(WorldBuild& b) {
    GameObject* pathObject = GameObject::Create("DollyPath", b.stage);
    auto* path = pathObject->AddComponent<DollyPath>();
    path->looped = true;
    constexpr int kPoints = 8;
    for (int i = 0; i < kPoints; ++i) {
        const float a = 2 * 3.14159265f * static_cast<float>(i) / kPoints;
        // a little higher on the far side, so the roof reads from there
        path->waypoints.push_back(
            {kDollyRadius * std::sin(a), kDollyHeight + 0.5f * std::sin(a * 0.5f), -kDollyRadius * std::cos(a)});
    }
    GameObject* cartObject = GameObject::Create("DollyCart", b.stage);
    auto* cart = cartObject->AddComponent<DollyCart>();
    cart->path = path;
    cart->speed = 0.12f;
    cart->position = 4;
    b.world->vechielsScene.dollyCart = cart;
    ShowroomLight(cartObject->transform());
    // looked at from the cart: the platform's centre, held a little to the screen's right so
    // that the vehicle stands clear of the card
    GameObject* look = GameObject::Create("DollyLook", cartObject->transform());
    look->transform()->SetLocalPosition({kLookSide, 0.8f - kDollyHeight, kLookAhead});
    GameObject* cameras = GameObject::Find("Cameras");
    Transform* camera = cameras ? cameras->transform()->Find("Vehicle") : nullptr;
    if (GameObject* cam = camera ? camera->gameObject() : nullptr) {
        auto* f = cam->AddComponent<DollyFollower>();
        f->follow = cartObject->transform();
        f->lookAt = look->transform();
    }
}

GameObject* Part(PrimitiveType type, Color c, Vector3 at, Vector3 scale, Transform* parent) {
    GameObject* g = CreatePrimitive(type, std::make_shared<Material>("Helper", c), parent);
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalScale(scale);
    return g;
}

/// the mechanic beside the platform: stands idle, claps at every purchase
void Helper(WorldBuild& b) {
    GameObject* helper = GameObject::Create("Helper", b.stage);
    helper->transform()->SetPosition({4.3f, 0, -3.3f});
    helper->transform()->SetEulerAngles({0, -130, 0});
    const Color overall{0.85f, 0.45f, 0.12f, 1}, skin{0.86f, 0.68f, 0.52f, 1};
    Part(PrimitiveType::Cube, {0.2f, 0.22f, 0.3f, 1}, {0, 0.45f, 0}, {0.42f, 0.9f, 0.26f}, helper->transform());
    Part(PrimitiveType::Cube, overall, {0, 1.2f, 0}, {0.5f, 0.62f, 0.3f}, helper->transform());
    Part(PrimitiveType::Sphere, skin, {0, 1.72f, 0}, {0.34f, 0.36f, 0.34f}, helper->transform());
    Part(PrimitiveType::Cylinder, {0.9f, 0.75f, 0.15f, 1}, {0, 1.9f, 0}, {0.38f, 0.06f, 0.38f}, helper->transform());
    for (auto [name, side] : {std::pair{"ArmL", -1.0f}, std::pair{"ArmR", 1.0f}}) {
        // the shoulder turns, the arm hangs below it
        GameObject* arm = GameObject::Create(name, helper->transform());
        arm->transform()->SetLocalPosition({0.32f * side, 1.45f, 0});
        Part(PrimitiveType::Cube, overall, {0, -0.3f, 0}, {0.14f, 0.6f, 0.14f}, arm->transform());
        Part(PrimitiveType::Sphere, skin, {0, -0.64f, 0}, {0.15f, 0.15f, 0.15f}, arm->transform());
    }
    auto idle = std::make_shared<AnimationClip>();
    idle->name = "Idle";
    idle->loop = true;
    for (const char* arm : {"ArmL", "ArmR"}) idle->SetRotationCurve(arm, {{0, {0, 0, 0}}, {2, {0, 0, 0}}});
    auto clap = std::make_shared<AnimationClip>();
    clap->name = "Clap";
    clap->loop = false;
    // three claps in front of the chest: arms forward, hands meeting and parting
    std::vector<std::pair<float, Vector3>> left{{0, {0, 0, 0}}}, right{{0, {0, 0, 0}}};
    for (int i = 0; i < 3; ++i) {
        const float t = 0.15f + 0.22f * static_cast<float>(i);
        left.push_back({t, {-80, 0, 30}});
        right.push_back({t, {-80, 0, -30}});
        left.push_back({t + 0.11f, {-80, 0, 8}});
        right.push_back({t + 0.11f, {-80, 0, -8}});
    }
    left.push_back({1.0f, {0, 0, 0}});
    right.push_back({1.0f, {0, 0, 0}});
    clap->SetRotationCurve("ArmL", left);
    clap->SetRotationCurve("ArmR", right);
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Helper";
    controller->parameters.push_back({.name = "Clap", .type = AnimatorParameterType::Trigger});
    AnimatorState idleState{.name = "Idle", .clip = idle};
    idleState.transitions.push_back({.destination = "Clap", .conditions = {{ConditionMode::If, "Clap"}}, .duration = 0.05f});
    AnimatorState clapState{.name = "Clap", .clip = clap};
    clapState.transitions.push_back({.destination = "Idle", .hasExitTime = true, .exitTime = 1, .duration = 0.1f});
    // a purchase during a clap starts it over
    clapState.transitions.push_back({.destination = "Clap", .conditions = {{ConditionMode::If, "Clap"}}, .duration = 0.05f});
    controller->layers.push_back({.name = "Base", .defaultWeight = 1, .states = {idleState, clapState}});
    auto* animator = helper->AddComponent<Animator>();
    animator->controller = controller;
    b.world->helperAnimator = animator;
}

} // namespace

void BuildVehiclePanel(RectTransform* panel, WorldBuild& b) {
    game::WorldController::VechielsScene& scene = b.world->vechielsScene;

    // behind everything else of the panel: dragging turns the camera, the wheel steps
    RectTransform* drag = Stretch("DragArea", panel->transform());
    Fill(drag, {0, 0, 0, 0}, true);
    auto* trigger = drag->gameObject()->AddComponent<EventTrigger>();
    trigger->On(EventTriggerType::Drag).AddBinding(b.world, "DragDollyCart");
    trigger->On(EventTriggerType::Scroll).AddBinding(b.world, "ScrollVehicles");

    PanelTitle(panel, "World/VehicleTitle");
    RectTransform* card = Box("Showroom", panel->transform(), {1, 0.5f}, {-28, -16}, {420, 560});
    Fill(card, palette::kPanel, true);
    scene.name = Label(Box("Name", card->transform(), {0.5f, 1}, {0, -12}, {396, 44}), "", 30, TextAnchor::MiddleCenter);
    RectTransform* icon = Box("SkillImage", card->transform(), {0, 1}, {14, -62}, {56, 56});
    scene.skillImage = Fill(icon, Color::white());
    scene.skillInfo = Label(Box("SkillInfo", card->transform(), {0, 1}, {80, -58}, {326, 96}), "", 15,
                            TextAnchor::UpperLeft, palette::kDim, false);
    scene.attributeList = Box("AttributeList", card->transform(), {0.5f, 1}, {0, -166}, {380, 6 * kRowHeight});
    int index = 0;
    for (game::VehicleAttributeType t : game::kVehicleAttributeTypes)
        AttributeRow(scene.attributeList->transform(), t, index++, b);

    // instead of the upgrade buttons while the vehicle is not the player's
    RectTransform* unlock = Box("Unlock", card->transform(), {0.5f, 0}, {0, 40}, {380, 72});
    Button* buy = MenuButton("Button", unlock->transform(), {0.5f, 0.5f}, {0, 0}, {260, 64}, "", palette::kAccent);
    buy->onClick.AddBinding(b.world, "UnlockVehicle");
    buy->shortcutKeys = {Key::Return};
    Label(Box("Text", buy->transform(), {0.5f, 1}, {0, -4}, {250, 22}), "Showroom/Unlock", 16);
    Label(Box("Cost", buy->transform(), {0.5f, 0}, {0, 4}, {250, 32}), "", 26);
    scene.unlock = unlock;
    scene.hoverHint = Label(Box("HoverHint", card->transform(), {0.5f, 0}, {0, 10}, {396, 24}), "", 15,
                            TextAnchor::MiddleCenter, {1, 0.55f, 0.45f, 1}, false);

    // under the vehicle: the arrows, the paint can and the way to the garage
    Button* prev = MenuButton("PrevVehicle", panel->transform(), {0.5f, 0}, {-360, 24}, {72, 56}, "Showroom/Prev");
    prev->onClick.AddBinding(b.world, "PrevVehicle");
    prev->shortcutKeys = {Key::Left};
    prev->shortcutButtons = {GamepadButton::LeftShoulder};
    Button* next = MenuButton("NextVehicle", panel->transform(), {0.5f, 0}, {-80, 24}, {72, 56}, "Showroom/Next");
    next->onClick.AddBinding(b.world, "NextVehicle");
    next->shortcutKeys = {Key::Right};
    next->shortcutButtons = {GamepadButton::RightShoulder};
    Button* paint = MenuButton("PaintButton", panel->transform(), {0.5f, 0}, {-220, 24}, {170, 56}, "Showroom/Paint");
    paint->onClick.AddBinding(b.world, "Paint");
    paint->shortcutKeys = {Key::P};
    paint->shortcutButtons = {GamepadButton::North};

    Button* garage = MenuButton("GarageButton", panel->transform(), {0.5f, 0}, {60, 24}, {170, 56}, "Showroom/Garage");
    garage->onClick.AddBinding(b.loader, "LoadAsync", std::string("Garage"));

    BackButton(panel, b);
    Dolly(b);
    Helper(b);
}

} // namespace content::scenes::world
