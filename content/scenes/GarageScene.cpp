// The "Garage" scene: the roster in a row on a long floor, the camera sliding along it,
// and a card with the vehicle's title, its skill and one row per attribute.

#include "content/audio/AudioContent.h"
#include "content/scenes/Staging.h"
#include "content/scenes/Widgets.h"

#include "game/front/SceneLoader.h"
#include "game/world/GarageController.h"

#include "engine/audio/AudioListener.h"
#include "engine/render/Render.h"

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

namespace {

// Lays one attribute row: label, three-part bar and upgrade button. The attribute's name serves
// both as the row's object name and as the end of its text key, so the two cannot drift apart.
// Rows are 46 units apart and 42 high: index 2 starts 92 below the top of the list.
void GarageRow(Transform* list, game::VehicleAttributeType type, int index, game::GarageController* garage) {
    const std::string name = game::VehicleAttributeName(type);
    RectTransform* row = Box(name, list, {0, 1}, {0, -index * 46.0f}, {380, 42});
    Label(Box("Label", row->transform(), {0, 0.5f}, {0, 0}, {104, 36}), "Showroom/" + name, 16, TextAnchor::MiddleLeft,
          palette::kDim);
    RectTransform* bar = Box("Bar", row->transform(), {0, 0.5f}, {108, 0}, {120, 14});
    Fill(bar, {0, 0, 0, 0.5f});
    // The order is the drawing order: "Now" covers "Next", and "Next" covers "Max", so a longer
    // fill shows only where it reaches past the shorter one above it.
    for (auto [part, c] : {std::pair{"Max", Color{0.4f, 0.42f, 0.48f, 1}}, std::pair{"Next", Color{0.55f, 0.8f, 0.45f, 1}},
                           std::pair{"Now", palette::kAccent}}) {
        RectTransform* fill = Stretch(part, bar->transform());
        // Puts both anchors at the left edge, so each fill starts with no width until its anchor
        // is moved.
        fill->SetAnchorMax({0, 1});
        Fill(fill, c);
    }
    Button* up = MenuButton("UpgradeBtn", row->transform(), {1, 0.5f}, {0, 0}, {142, 40}, "", palette::kGo, 14);
    // Passes the row along with the call, so that one Upgrade method can serve all the rows.
    up->onClick.AddBinding(garage, "Upgrade", row->transform());
    Label(Box("Text", up->transform(), {0.5f, 1}, {0, -2}, {136, 16}), "Showroom/Upgrade", 12);
    Label(Box("Cost", up->transform(), {0.5f, 0}, {0, 2}, {136, 22}), "", 18);
}

void Build() {
    RenderSettings::SetFog(false);
    RenderSettings::SetAmbientLight({0.55f, 0.56f, 0.6f, 1});
    SkyLight(1.0f);
    GameObject* floor = CreatePrimitive(PrimitiveType::Cube, std::make_shared<Material>("Floor", Color{0.24f, 0.25f, 0.28f, 1}));
    // The cube is one unit thick and centred at -0.5, which puts its upper face at height 0. With
    // a length of 140 around x = 40 it reaches from -30 to 110.
    floor->transform()->SetPosition({40, -0.5f, 0});
    floor->transform()->SetLocalScale({140, 1, 30});

    // the rig slides along the row; the lens on it stands to the right, so that the
    // vehicle in view turns left of the card rather than behind it
    GameObject* rig = GameObject::Create("Camera");
    GameObject* camera = GameObject::Create("Lens", rig->transform());
    camera->transform()->SetLocalPosition({2.3f, 3.2f, -12.5f});
    camera->transform()->SetEulerAngles({12, 0, 0});
    ViewingCamera(camera);

    content::audio::CreateAudioBox();
    auto* loader = GameObject::Create("SceneLoader")->AddComponent<game::SceneLoader>();

    Canvas* canvas = MenuCanvas("Canvas");
    Transform* root = canvas->transform();
    GameObject* controller = GameObject::Create("GarageController");
    // Kept inactive while its fields are filled, so that its creation does not run before the
    // views and the camera rig are set.
    controller->SetActive(false);
    auto* garage = controller->AddComponent<game::GarageController>();
    // The controller gets the rig and not the lens, so the lens keeps its offset and tilt while
    // the rig slides.
    garage->cameraRig = rig->transform();

    RectTransform* card = Box("Layout", root, {1, 0.5f}, {-28, -16}, {420, 560});
    Fill(card, palette::kPanel, true);
    garage->layoutView = card;
    garage->vehicleName = Label(Box("Name", card->transform(), {0.5f, 1}, {0, -12}, {396, 44}), "", 30);
    garage->skillImage = Fill(Box("SkillImage", card->transform(), {0, 1}, {14, -62}, {56, 56}), Color::white());
    garage->skillInfo = Label(Box("SkillInfo", card->transform(), {0, 1}, {80, -58}, {326, 96}), "", 15,
                              TextAnchor::UpperLeft, palette::kDim, false);
    // The height is room for six rows, 276 units, and ends at 442 on the card, 6 above the unlock
    // area. The loop below lays a row for each attribute type, so a longer list of types needs a
    // new layout here.
    RectTransform* list = Box("AttributeList", card->transform(), {0.5f, 1}, {0, -166}, {380, 6 * 46.0f});
    garage->attributeListView = list;
    int index = 0;
    for (game::VehicleAttributeType t : game::kVehicleAttributeTypes) GarageRow(list->transform(), t, index++, garage);
    // The controller receives this wrapper as its unlock view, so showing or hiding it takes the
    // button, its caption and the cost along. The cost starts empty.
    RectTransform* unlock = Box("Unlock", card->transform(), {0.5f, 0}, {0, 40}, {380, 72});
    Button* buy = MenuButton("Button", unlock->transform(), {0.5f, 0.5f}, {0, 0}, {260, 64}, "", palette::kAccent);
    buy->onClick.AddBinding(garage, "Unlock");
    Label(Box("Text", buy->transform(), {0.5f, 1}, {0, -4}, {250, 22}), "Showroom/Unlock", 16);
    Label(Box("Cost", buy->transform(), {0.5f, 0}, {0, 4}, {250, 32}), "", 26);
    garage->unlockView = unlock;

    Button* prev = MenuButton("Prev", root, {0.5f, 0}, {-360, 24}, {72, 56}, "Showroom/Prev");
    prev->onClick.AddBinding(garage, "Prev");
    prev->shortcutKeys = {Key::Left};
    prev->shortcutButtons = {GamepadButton::LeftShoulder};
    Button* next = MenuButton("Next", root, {0.5f, 0}, {-80, 24}, {72, 56}, "Showroom/Next");
    next->onClick.AddBinding(garage, "Next");
    next->shortcutKeys = {Key::Right};
    next->shortcutButtons = {GamepadButton::RightShoulder};
    Button* back = MenuButton("BackButton", root, {0, 0}, {24, 24}, {180, 56}, "World/Back");
    back->backButton = true;
    // The flag comes before the load, so that it is set by the time the change to "World" begins.
    back->onClick.AddBinding(loader, "SetFlag", std::string("Vehicles"));
    back->onClick.AddBinding(loader, "LoadAsync", std::string("World"));

    // Comes last, once the card, the rows and the buttons exist and are wired.
    controller->SetActive(true);
}

} // namespace

void RegisterGarage() { SceneManager::Register("Garage", Build); }

} // namespace content::scenes
