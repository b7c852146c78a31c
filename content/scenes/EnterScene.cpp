// The "Enter" scene: the first thing the game shows. A dusk road behind the game's name,
// the name page for a new player, and the loading page with its bar.

#include "content/scenes/FrontScenes.h"

#include "content/audio/AudioContent.h"
#include "content/scenes/Widgets.h"

#include "game/front/EnterController.h"

#include "engine/audio/AudioListener.h"
#include "engine/render/Render.h"

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

namespace {

// Sets the global fog and ambient light, then creates the camera, the low sun and a straight road
// along +z from plain cubes.
void Backdrop() {
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogStartDistance(10);
    RenderSettings::SetFogEndDistance(90);
    RenderSettings::SetFogColor({0.22f, 0.18f, 0.2f, 1});
    RenderSettings::SetAmbientLight({0.45f, 0.4f, 0.42f, 1});
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 2.2f, -6});
    cam->transform()->LookAt({0, 1.2f, 30});
    Camera* camera = cam->AddComponent<Camera>();
    // Same colour as the fog, so distant things melt into the background without a visible edge.
    // Change both together.
    camera->backgroundColor = {0.22f, 0.18f, 0.2f, 1};
    cam->AddComponent<AudioListener>();
    GameObject* sun = GameObject::Create("SkyLight");
    sun->transform()->SetEulerAngles({12, -50, 0});
    Light* l = sun->AddComponent<Light>();
    l->intensity = 0.9f;
    l->color = {1, 0.72f, 0.55f, 1};
    // Each call makes a new material, so no two cubes share one.
    auto mat = [](Color c) { return std::make_shared<Material>("Enter", c); };
    GameObject* road = CreatePrimitive(PrimitiveType::Cube, mat({0.17f, 0.17f, 0.19f, 1}));
    road->transform()->SetLocalScale({10, 0.1f, 200});
    // The cube is 200 long and centred at 90, so it runs from z -10, behind the camera, to 190,
    // far beyond where the fog is complete. Its top lies at y 0.05.
    road->transform()->SetPosition({0, 0, 90});
    for (int i = 0; i < 20; ++i) {
        GameObject* dash = CreatePrimitive(PrimitiveType::Cube, mat({0.85f, 0.8f, 0.6f, 1}));
        dash->transform()->SetLocalScale({0.2f, 0.02f, 2});
        // At y 0.06 and 0.02 thick, a dash rests exactly on the road's top and shows 0.02 above
        // it, which keeps the two surfaces from flickering.
        dash->transform()->SetPosition({0, 0.06f, 2 + static_cast<float>(i) * 6.0f});
        for (float side : {-9.0f, 9.0f}) {
            GameObject* pole = CreatePrimitive(PrimitiveType::Cube, mat({0.1f, 0.09f, 0.1f, 1}));
            pole->transform()->SetLocalScale({0.25f, 4.0f + static_cast<float>(i % 3), 0.25f});
            // Odd rows shift 0.6 to the right and heights cycle through 4, 5 and 6, which breaks
            // up the regular spacing. The centre stays at y 2, so the taller poles also reach
            // below y 0: one of 6 spans -1 to 5.
            pole->transform()->SetPosition({side + static_cast<float>(i % 2) * 0.6f, 2, 4 + static_cast<float>(i) * 9.0f});
        }
    }
}

} // namespace

// Builds the scene from back to front: backdrop, audio, canvas with its two pages, and last the
// controller, which needs pointers to the finished widgets.
static void BuildEnter() {
    Backdrop();
    content::audio::CreateAudioBox();

    Canvas* canvas = MenuCanvas("Canvas");
    Transform* root = canvas->transform();
    // The logo hangs on the canvas root and not on a page, so it stays when a page is hidden.
    Label(Box("Logo", root, {0.5f, 1}, {0, -90}, {900, 110}), "World/Logo", 96, TextAnchor::MiddleCenter,
          palette::kAccent);

    RectTransform* inputPage = Stretch("InputPage", root);
    RectTransform* card = Box("Card", inputPage->transform(), {0.5f, 0.5f}, {0, -40}, {640, 300});
    Fill(card, palette::kPanel);
    Label(Box("Prompt", card->transform(), {0.5f, 1}, {0, -24}, {580, 70}), "Enter/Prompt", 28,
          TextAnchor::MiddleCenter);
    InputField* field = CreateInputField("InputName", card, {520, 64});
    field->rectTransform()->SetAnchoredPosition({0, 10});
    field->characterLimit = game::kPlayerNameLimit;
    field->GetComponent<Image>()->color = {0.93f, 0.93f, 0.95f, 1};
    // The placeholder is held as a more general type; if it is not a Text, the cast gives null and
    // it simply goes untranslated.
    if (auto* placeholder = dynamic_cast<Text*>(field->placeholder.get()))
        placeholder->gameObject()->AddComponent<LocalizedText>()->SetKey("Enter/Placeholder");
    Button* confirm = MenuButton("ConfirmButton", card->transform(), {0.5f, 0}, {0, 24}, {240, 60}, "Enter/Confirm",
                                 palette::kGo, 26);
    confirm->shortcutKeys = {Key::Return};

    RectTransform* loadingPage = Stretch("LoadingPage", root);
    Label(Box("Loading", loadingPage->transform(), {0.5f, 0}, {0, 120}, {600, 40}), "Enter/Loading", 24,
          TextAnchor::MiddleCenter, palette::kDim, false);
    RectTransform* track = Box("LoadingBar", loadingPage->transform(), {0.5f, 0}, {0, 90}, {600, 14});
    Fill(track, {0, 0, 0, 0.5f});
    RectTransform* fillRt = Stretch("Fill", track->transform());
    fillRt->SetOffsetMin({2, 2});
    fillRt->SetOffsetMax({-2, -2});
    Image* bar = Fill(fillRt, palette::kAccent);
    // A filled image shows a share of its width: the track's 600 less 2 on each side leaves 596,
    // so an amount of 0.5 shows 298.
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->SetFillAmount(0);
    loadingPage->gameObject()->SetActive(false);

    GameObject* controller = GameObject::Create("EnterController");
    // Kept inactive until its fields and events are set, so that the controller does not wake with
    // empty references. Add new wiring before the SetActive(true) below.
    controller->SetActive(false);
    auto* enter = controller->AddComponent<game::EnterController>();
    enter->inputName = field;
    enter->inputPage = inputPage->gameObject();
    enter->loadingPage = loadingPage->gameObject();
    enter->loadingBar = bar;
    confirm->onClick.AddBinding(enter, "Submit");
    // Submitting from the field leads to the same Submit as the button. The lambda keeps a plain
    // pointer, so the controller must live as long as the field can fire.
    field->onSubmit.AddListener([enter](const std::string&) { enter->Submit(); });
    controller->SetActive(true);
}

// Ties the scene's name to its builder, so this must run before the scene is asked for by name.
void RegisterEnter() { SceneManager::Register("Enter", BuildEnter); }

} // namespace content::scenes
