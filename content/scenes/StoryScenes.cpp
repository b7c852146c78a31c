// The two stories: a few captions over a dusk road that the camera drives along. One
// animation clip drives each story: it moves the camera, shows the captions in turn
// (through the captions component beside the controller), pauses after each caption
// until the player goes on, cues the sounds, and ends the story.

#include "content/scenes/FrontScenes.h"

#include "content/audio/AudioContent.h"
#include "content/scenes/Widgets.h"

#include "game/data/PlayerData.h"
#include "game/front/StoryController.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Render.h"

#include <string>
#include <vector>

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

namespace {

/// Shows one caption of the story at a time, faded in; the story's clip calls
/// "ShowCaption" with the caption's index.
class StoryCaptions : public Behaviour {
public:
    std::vector<Ref<CanvasGroup>> captions;

    // Every caption gets a tween, the chosen one towards 1 and the others towards 0, so the old
    // caption fades out while the new one fades in. An index that matches no caption, such as -1,
    // clears them all.
    void ShowCaption(int index) {
        for (size_t i = 0; i < captions.size(); ++i) {
            CanvasGroup* g = captions[i].get();
            if (!g) continue;
            const float to = static_cast<int>(i) == index ? 1.0f : 0.0f;
            // A fade still running on this group would fight the new one over alpha; the new one
            // starts from whatever alpha was reached.
            Tween::Kill(g);
            Tween::To<float>(g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, 0.6f);
        }
    }

    // Lists ShowCaption by name, which is how the clip's events call it.
    DEADLINE_METHODS(StoryCaptions, Behaviour, DEADLINE_METHOD(StoryCaptions, ShowCaption))
};

/// seconds each caption is on before the story pauses
constexpr float kCaptionTime = 2.4f;

struct StoryLook {
    const char* scene;
    bool isEnd;
    const char* keyPrefix;
    int captions;
    Color sky;
    Color light;
};

void Scenery(const StoryLook& look, Transform* world) {
    auto mat = [](Color c) { return std::make_shared<Material>("Story", c); };
    auto solid = [&](Color c, Vector3 at, Vector3 size) {
        GameObject* g = CreatePrimitive(PrimitiveType::Cube, mat(c), world);
        g->transform()->SetLocalScale(size);
        g->transform()->SetLocalPosition(at);
        return g;
    };
    // The road reaches from z = -20 to 220 and its top is at 0.05, above the verge at -0.05, so
    // the two surfaces do not flicker into each other.
    solid({0.16f, 0.16f, 0.18f, 1}, {0, 0, 100}, {10, 0.1f, 240});
    solid({0.25f, 0.28f, 0.2f, 1}, {0, -0.1f, 100}, {200, 0.1f, 240});
    // Dashes and houses repeat every 8 units, the dashes from z = 4 to 188, which covers the
    // camera's run to z = 140.
    for (int i = 0; i < 24; ++i) {
        const float z = 4 + i * 8.0f;
        solid({0.85f, 0.8f, 0.6f, 1}, {0, 0.06f, z}, {0.2f, 0.02f, 2});
        // houses on both sides, dark windows
        for (float side : {-1.0f, 1.0f}) {
            // The remainders give heights of 3, 5, 7, 4 and 6 in turn, a varied row that is the
            // same on every visit. Half the height as y keeps each house standing on y = 0.
            const float h = 3 + static_cast<float>((i * 7) % 5);
            solid({0.36f + 0.05f * (i % 3), 0.33f, 0.3f, 1}, {side * (12 + (i % 3) * 2.0f), h / 2, z + 3}, {6, h, 6});
        }
    }
    // the dead along the road: dark figures, more of them at the closing story's coast
    const int figures = look.isEnd ? 6 : 14;
    // Figures alternate sides, 3.5 to 6.5 units from the middle, 11 units apart from z = 20. The
    // camera's keys stay within 1.2 of the middle, so it passes between them.
    for (int i = 0; i < figures; ++i) {
        GameObject* g = CreatePrimitive(PrimitiveType::Capsule, mat({0.28f, 0.34f, 0.26f, 1}), world);
        g->transform()->SetLocalScale({0.6f, 0.9f, 0.6f});
        g->transform()->SetLocalPosition({(i % 2 ? -1.0f : 1.0f) * (3.5f + (i % 4)), 0.9f, 20.0f + i * 11.0f});
    }
    // Starts at z = 220, just where the road ends.
    if (look.isEnd) solid({0.2f, 0.32f, 0.45f, 1}, {0, -0.05f, 260}, {300, 0.1f, 80});  // the sea
}

// Sets up the light and scenery, then the canvas, then the story object with its clip, and
// switches that object on last. The scene's state is all made here from `look`, so both stories
// share the code and differ by their StoryLook.
void BuildStory(const StoryLook& look) {
    // the texts below show the name from the start; the controller keeps it current
    Localization::Get().SetGlobalToken("Name", game::Data::Player().name);
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogStartDistance(15);
    RenderSettings::SetFogEndDistance(120);
    // The same colour as the camera's background, so that the far houses melt into the sky instead
    // of ending at a visible edge.
    RenderSettings::SetFogColor(look.sky);
    RenderSettings::SetAmbientLight({0.42f, 0.4f, 0.44f, 1});
    GameObject* sun = GameObject::Create("SkyLight");
    sun->transform()->SetEulerAngles({14, -40, 0});
    Light* l = sun->AddComponent<Light>();
    l->color = look.light;
    l->intensity = 0.95f;
    GameObject* world = GameObject::Create("Scenery");
    Scenery(look, world->transform());
    content::audio::CreateAudioBox();

    // captions over the lower third, the tap marker and the skip button
    Canvas* canvas = MenuCanvas("Canvas");
    Transform* root = canvas->transform();
    RectTransform* tap = Stretch("Continue", root);
    // Invisible, but it takes the pointer over the whole screen: a tap anywhere goes on. It is
    // made first, so the skip button lies above it and keeps its own clicks.
    Fill(tap, {0, 0, 0, 0}, true);
    Button* next = tap->gameObject()->AddComponent<Button>();
    next->tintByState = false;
    std::vector<Ref<CanvasGroup>> captions;
    for (int i = 0; i < look.captions; ++i) {
        RectTransform* c = Box("Caption" + std::to_string(i + 1), root, {0.5f, 0}, {0, 60}, {1000, 150});
        Fill(c, {0.05f, 0.05f, 0.07f, 0.72f});
        auto* g = c->gameObject()->AddComponent<CanvasGroup>();
        g->SetAlpha(0);
        // Captions lie above the tap area, so they must let the pointer through or a tap on one
        // would be lost.
        g->blocksRaycasts = false;
        RectTransform* text = Stretch("Text", c->transform());
        text->SetOffsetMin({36, 16});
        text->SetOffsetMax({-36, -16});
        // Keys count from 1 while the clip's index counts from 0: index 0 shows "StoryStart/1".
        Label(text, std::string(look.keyPrefix) + std::to_string(i + 1), 28, TextAnchor::MiddleCenter, palette::kText,
              false);
        captions.emplace_back(g);
    }
    RegisterRingSprite();
    RectTransform* marker = Box("NextHighLight", root, {0.5f, 0}, {0, 0}, {40, 40});
    // Box left the pivot on the bottom edge. With a central pivot, {530, 135} is the marker's
    // middle: level with the middle of the caption (60 + 150 / 2) and 10 units clear of its right
    // edge at 500.
    marker->SetPivot({0.5f, 0.5f});
    marker->SetAnchoredPosition({530, 135});
    Image* markerImage = Fill(marker, palette::kAccent);
    markerImage->sprite.key = kRingSprite;
    Button* skip = MenuButton("SkipButton", root, {1, 1}, {-24, -24}, {240, 52}, "Story/Skip", {0.2f, 0.2f, 0.24f, 0.9f},
                              22);
    skip->backButton = true;

    // the story object: its animation drives everything
    GameObject* story = GameObject::Create("Story");
    // Stays inactive until its components are filled in and bound, so none of them starts on a
    // half-built story.
    story->SetActive(false);
    // The clip's curves find this child by the name "Camera"; rename both together.
    GameObject* cam = GameObject::Create("Camera", story->transform());
    cam->tag = "MainCamera";
    Camera* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = look.sky;
    camera->fieldOfView = 55;
    cam->AddComponent<AudioListener>();
    cam->transform()->SetLocalPosition({0, 2.4f, -4});

    auto clip = std::make_shared<AnimationClip>();
    clip->name = look.scene;
    clip->loop = false;
    std::vector<std::pair<float, Vector3>> path;
    std::vector<std::pair<float, Vector3>> turn;
    // Each caption takes 3 seconds, 2.4 until the pause and 0.6 until the next one, and a last
    // second closes the story: four captions make 13. These are clip times; the pauses come on
    // top.
    const float total = (kCaptionTime + 0.6f) * static_cast<float>(look.captions) + 1;
    // One key more than there are captions, so the camera is still moving during the last one. It
    // covers 36 units per caption, from z = -4 to 140 with four, swaying from side to side.
    for (int i = 0; i <= look.captions; ++i) {
        const float t = (kCaptionTime + 0.6f) * static_cast<float>(i);
        path.push_back({t, {i % 2 ? 1.2f : -1.2f, 2.4f + 0.4f * (i % 2), -4 + 36.0f * static_cast<float>(i)}});
        turn.push_back({t, {6, i % 2 ? -8.0f : 8.0f, 0}});
    }
    clip->SetPositionCurve("Camera", path);
    clip->SetRotationCurve("Camera", turn);
    const std::vector<AudioClipPtr> groans = content::audio::Clips("effect", "zombie");
    const std::vector<AudioClipPtr> loop = content::audio::Clips("effect", look.isEnd ? "road_noise" : "engine");
    // A sound set without clips just leaves its event out; front() on an empty list would be
    // undefined.
    if (!loop.empty()) clip->AddEvent(0, "LoopAudio", loop.front());
    for (int i = 0; i < look.captions; ++i) {
        const float t = (kCaptionTime + 0.6f) * static_cast<float>(i);
        clip->AddEvent(t, "ShowCaption", i);
        if (i == 1 && !groans.empty()) clip->AddEvent(t + 0.4f, "PlayAudio", groans.front());
        // With four captions the stops fall at 2.4, 5.4, 8.4 and 11.4 seconds. The next caption's
        // event lies 0.6 seconds behind each stop, so it cannot fire before the player goes on.
        clip->AddEvent(t + kCaptionTime, "Stop");
    }
    // At 12 seconds the last caption starts its fade of 0.6 seconds, which ends before "Done" at
    // 13.
    clip->AddEvent(total - 1, "ShowCaption", -1);
    clip->AddEvent(total - 0.9f, "StopAudio");
    clip->AddEvent(total, "Done");
    clip->length = total;

    auto controller = std::make_shared<AnimatorController>();
    controller->name = look.scene;
    AnimatorState state;
    state.name = "Story";
    state.clip = clip;
    controller->layers.push_back({.name = "Base", .defaultWeight = 1, .states = {state}});
    story->AddComponent<Animator>()->controller = controller;
    AudioSource* source = story->AddComponent<AudioSource>();
    source->loop = true;
    source->volume = 0.5f;
    // Must sit on the same object as the Animator, whose clip events look for their methods there.
    auto* captionsComponent = story->AddComponent<StoryCaptions>();
    captionsComponent->captions = captions;
    auto* controllerComponent = story->AddComponent<game::StoryController>();
    controllerComponent->isEnd = look.isEnd;
    controllerComponent->nextHighLight = markerImage;
    // Carries the same name as the global token set at the top, which the captions read.
    GameObject* token = GameObject::Create("Name", story->transform());
    auto* nameToken = token->AddComponent<LocalizationToken>();
    nameToken->global = true;
    controllerComponent->nameToken = nameToken;
    next->onClick.AddBinding(controllerComponent, "Continue");
    skip->onClick.AddBinding(controllerComponent, "Skip");
    story->SetActive(true);
}

const StoryLook kStart{"StoryStart", false, "StoryStart/", 4, {0.3f, 0.22f, 0.24f, 1}, {1, 0.7f, 0.5f, 1}};
const StoryLook kEnd{"StoryEnd", true, "StoryEnd/", 4, {0.42f, 0.46f, 0.55f, 1}, {1, 0.9f, 0.75f, 1}};

} // namespace

void RegisterStories() {
    SceneManager::Register("StoryStart", [] { BuildStory(kStart); });
    SceneManager::Register("StoryEnd", [] { BuildStory(kEnd); });
}

} // namespace content::scenes
