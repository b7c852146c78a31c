/*
 * Builds one run of the "Game" scene: the world around the road first, then the canvas with
 * read-outs, touch controls and panels, and last the run controller. Small helpers create the
 * widgets; Build keeps their pointers in locals and copies them into a GameController that stays
 * inactive until the wiring is complete. After that, presses travel through bindings that name
 * their target method as a string. Sibling order under the canvas matters, since later children
 * are drawn over earlier ones. RegisterGame hands Build to the scene manager and gives the replay
 * recorder and the stage check the data they need about this scene.
 */
#include "content/scenes/GameScene.h"

#include "content/audio/AudioContent.h"
#include "content/enemies/Enemies.h"
#include "content/road/Scenery.h"
#include "content/scenes/AimingHud.h"
#include "content/scenes/CameraFollow.h"
#include "content/scenes/Diagnostics.h"
#include "content/scenes/EndPanels.h"
#include "content/scenes/HudLayout.h"
#include "content/scenes/Rects.h"
#include "content/scenes/Staging.h"
#include "content/packs/Packs.h"

#include "game/front/MainController.h"
#include "game/front/SceneLoader.h"
#include "game/front/dressing/SceneDressing.h"
#include "game/run/GameController.h"
#include "game/run/SkillButton.h"
#include "game/run/GameProfiles.h"
#include "game/run/StageCheck.h"
#include "game/data/Data.h"
#include "game/vehicle/Vehicle.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "game/run/ReplayRecorder.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace content::scenes {

using namespace engine;
using namespace engine::ui;
using game::GameController;

namespace {

// ---- HUD building blocks (1280 x 720 canvas units) ----

Image* Fill(RectTransform* rt, Color c) {
    // The image keeps its default raycast setting. Callers that lay a picture over something
    // pressable clear raycastTarget on the returned pointer, or the picture would take the touch
    // meant for what lies beneath.
    Image* img = rt->gameObject()->AddComponent<Image>();
    img->color = c;
    return img;
}

// Adds the text to the rect it is given, so the caller decides place and size through Box or
// Stretch. Raycasts are off so that a caption lying over a button or a joystick never swallows the
// press.
Text* Label(RectTransform* rt, std::string text, int size, TextAnchor align = TextAnchor::MiddleCenter,
            Color c = Color::white(), bool bold = true) {
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->alignment = align;
    t->color = c;
    t->bold = bold;
    t->raycastTarget = false;
    return t;
}

// The fill on the button's own rect is the part that receives the press; the caption is a
// stretched child and lets touches through. An empty text is allowed, as the skill button uses it
// and puts an icon on top instead.
Button* MakeButton(const char* name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size, std::string text,
                   Color c) {
    RectTransform* rt = Box(name, parent, anchor, pos, size);
    Fill(rt, c);
    Button* b = rt->gameObject()->AddComponent<Button>();
    Label(Stretch("Label", rt->transform()), std::move(text), 24);
    return b;
}

/// a bar: a dark frame and a coloured fill that shrinks from the right; below `alertValue`
/// the frame pulses to `alertColor` and the bar's alarm (a "ui" sound group) loops
game::Bar* MakeBar(const char* name, Transform* parent, Vector2 pos, Color c, const char* caption, float alertValue,
                   Color alertColor, const char* alarm) {
    RectTransform* frame = Box(name, parent, {0, 1}, pos, {260, 22});
    Fill(frame, {0, 0, 0, 0.45f});
    RectTransform* inner = Stretch("Fill", frame->transform());
    // Insets the fill by 3 units on each side, so a 260 x 22 frame shows as a border around a 254
    // x 16 bar.
    inner->SetOffsetMin({3, 3});
    inner->SetOffsetMax({-3, -3});
    Image* fill = Fill(inner, c);
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    // The caption is added after the fill, so it stays readable over the colour. Build looks this
    // child up by the name "Caption" to localize it; renaming it here breaks that lookup.
    RectTransform* cap = Box("Caption", frame->transform(), {0, 0.5f}, {8, 0}, {240, 22});
    cap->SetPivot({0, 0.5f});
    Label(cap, caption, 14, TextAnchor::MiddleLeft, {1, 1, 1, 0.9f});
    auto* bar = frame->gameObject()->AddComponent<game::Bar>();
    bar->fillImage = fill;
    bar->alertValue = alertValue;
    bar->alertColor = alertColor;
    // Only the first clip of the group is used. With no clip found, no audio source is made and
    // the bar's alert field is left as it was.
    const auto clips = content::audio::Clips("ui", alarm);
    if (!clips.empty()) {
        auto* source = frame->gameObject()->AddComponent<AudioSource>();
        source->clip = clips.front();
        source->loop = true;
        // The alarm must stay silent when the scene appears; the bar holds the source and decides
        // when it sounds.
        source->playOnAwake = false;
        source->volume = 0.6f;
        source->outputAudioMixerGroup = content::audio::Mixer()->FindGroup("UI");
        bar->alert = source;
    }
    return bar;
}

/// a panel over the whole screen with a group fade and a centred card as its first child
RectTransform* Panel(const char* name, Transform* parent, const char* title, Color accent, Vector2 size = {560, 420}) {
    // The returned rect is the dimming layer, not the card. Whatever belongs on the card has to be
    // parented to child 0, which is how Build reaches it.
    RectTransform* p = Stretch(name, parent);
    Fill(p, {0.05f, 0.05f, 0.08f, 0.55f});
    p->gameObject()->AddComponent<CanvasGroup>();
    // Has to stay the first child created here, because Build takes the card with GetChild(0).
    // Anything added to the panel before it would receive the title's siblings instead.
    RectTransform* card = Box("Card", p->transform(), {0.5f, 0.5f}, {0, 0}, size);
    Fill(card, {0.12f, 0.13f, 0.16f, 0.94f});
    // The title is 40 units narrower than the card, so a 980 wide card gives it 940. Build finds
    // it by the name "Title" to localize it.
    Label(Box("Title", card->transform(), {0.5f, 1}, {0, -18}, {size.x - 40, 60}), title, 40, TextAnchor::MiddleCenter,
          accent);
    // Panels start hidden, and the game object that is switched off is the whole layer, so the
    // dimming goes with the card.
    p->gameObject()->SetActive(false);
    return p;
}

// Describes how a floating number looks, not its value. The prefix and suffix stand around the
// digits: with "+" and " G" a value of 15 reads "+15 G".
std::shared_ptr<FloatingNumberTemplate> Number(Color c, int size, std::string prefix = "", std::string suffix = "") {
    auto t = std::make_shared<FloatingNumberTemplate>();
    t->color = c;
    t->fontSize = size;
    t->prefix = std::move(prefix);
    t->suffix = std::move(suffix);
    return t;
}

// ---- the world of the scene ----

GameObject* Solid(PrimitiveType type, Color c, Vector3 pos, Vector3 scale, Transform* parent, bool transparent = false) {
    // Position and scale are relative to the parent, so a group of solids moves with its root.
    // Each call makes its own material, which keeps the colour or transparency of one solid from
    // affecting another.
    auto m = std::make_shared<Material>("Scene", c);
    m->transparent = transparent;
    GameObject* g = CreatePrimitive(type, m, parent);
    g->transform()->SetLocalPosition(pos);
    g->transform()->SetLocalScale(scale);
    return g;
}

// Builds the gate around its own origin with the road running along z, so that placing the root
// places posts, banner and strip together. The root goes to the controller as its finish line.
GameObject* FinishGate() {
    GameObject* g = GameObject::Create("FinishLine");
    Transform* t = g->transform();
    for (float side : {-1.0f, 1.0f}) Solid(PrimitiveType::Cube, {0.15f, 0.15f, 0.17f, 1}, {side * 6.4f, 3, 0}, {0.5f, 6, 0.5f}, t);
    // a chequered banner and a chequered strip on the road
    for (int i = 0; i < 12; ++i)
        for (int row = 0; row < 2; ++row) {
            // Column plus row decides the colour, so neighbours always differ: column 0 of row 0
            // is dark, column 1 of row 0 and column 0 of row 1 are white.
            Color c = (i + row) % 2 ? Color::white() : Color{0.08f, 0.08f, 0.08f, 1};
            // Twelve cubes one unit wide with centres from -5.5 to 5.5 cover x from -6 to 6, just
            // inside the posts at 6.4 on either side.
            Solid(PrimitiveType::Cube, c, {-5.5f + i * 1.0f, 5.4f + row * 0.5f, 0}, {1, 0.5f, 0.15f}, t);
            // The strip is narrower than the banner, 12 x 0.86 = 10.32 units, and its underside
            // lies 0.025 above the root's ground level, which keeps it from flickering against a
            // surface at height 0.
            Solid(PrimitiveType::Cube, c, {-4.75f + i * 0.86f, 0.035f, -0.4f + row * 0.8f}, {0.86f, 0.02f, 0.8f}, t);
        }
    return g;
}

// A see-through wall 40 units wide and 6 high, standing on the root's ground level, with a
// brighter strip along its foot. Both parts are marked transparent, without which their alpha of
// 0.35 and 0.8 would not be meant to show.
GameObject* DeadLineWall() {
    GameObject* g = GameObject::Create("DeadLine");
    Solid(PrimitiveType::Cube, {0.85f, 0.05f, 0.05f, 0.35f}, {0, 3, 0}, {40, 6, 0.3f}, g->transform(), true);
    Solid(PrimitiveType::Cube, {1, 0.15f, 0.1f, 0.8f}, {0, 0.05f, 0}, {40, 0.1f, 0.6f}, g->transform(), true);
    return g;
}

// Lays two rails of 40 pieces, each 10 units long, with centres from z = -150 to 240. That gives
// 395 units of rail from -155 to 245 plus the half pieces at the ends, far fewer than a whole road
// needs, hence the follower component.
GameObject* Border() {
    GameObject* g = GameObject::Create("Border");
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 40; ++i) {
            Color c = i % 2 ? Color{0.9f, 0.9f, 0.9f, 1} : Color{0.8f, 0.15f, 0.12f, 1};
            Solid(PrimitiveType::Cube, c, {side * 17.6f, 1.15f, -150.0f + i * 10}, {0.2f, 0.3f, 10}, g->transform());
        }
    // The step equals one red and white pair, two pieces of 10 units. A shift by whole steps puts
    // each colour back where the same colour was, so the rail seems to stand still; changing the
    // piece length means changing the step too.
    g->AddComponent<FollowAlongRoad>()->step = 20;
    return g;
}

void Build() {
    // The stage lookup and the challenge laps near the end of this function read the profiles, so
    // they have to be loaded before anything else.
    game::GameProfiles::EnsureLoaded();
    // a stage started straight from the command line skips the menu that grants the first vehicle
    game::MainController::EnsureFirstVehicle();
    SetEnemyLayers();
    // before anything of the run draws from the generator or schedules by the clock
    game::ReplayRecorder::BeginRun();

    // sky, fog and light; the controller colours them from the stage
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogStartDistance(20);
    RenderSettings::SetAmbientLight({0.5f, 0.52f, 0.58f, 1});

    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 5, -10});
    Camera* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 60;
    cam->AddComponent<AudioListener>();
    cam->AddComponent<CameraFollow>();

    Light* sky = SkyLight(0.9f);

    // These three are only created here; their pointers go to the run controller further down, as
    // finishLine, deadLine and border.
    GameObject* finishLine = FinishGate();
    GameObject* deadLine = DeadLineWall();
    GameObject* border = Border();

    content::audio::CreateAudioBox();

    // scenery between the camera and the car turns see-through
    content::road::scenery::AddOcclusionFade();

    // Created ahead of the canvas because the end and pause buttons below bind to its SetFlag and
    // LoadAsync.
    GameObject* loaderObject = GameObject::Create("SceneLoader");
    auto* loader = loaderObject->AddComponent<game::SceneLoader>();

    // ---- HUD ----
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    Canvas* canvas = canvasObject->AddComponent<Canvas>();
    // All HUD positions and sizes below are in units of this 1280 x 720 layout. A match value of
    // 0.5 gives width and height equal weight when the window has another shape.
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = 0.5f;
    Transform* root = canvasObject->transform();

    // The first child of the canvas, so the HUD, controls and panels are drawn over it. It starts
    // fully transparent, and as it covers the whole screen it must not take raycasts, or it could
    // catch touches meant for the game.
    RectTransform* blood = Stretch("BloodMask", root);
    Image* bloodMask = Fill(blood, {0.7f, 0, 0, 0});
    bloodMask->raycastTarget = false;

    RectTransform* hud = Stretch("Hud", root);
    // The three bars are 28 units apart and 22 high, which leaves a gap of 6. Each has its own
    // alarm threshold: 0.3 for health, 0.25 for fuel and 0.2 for ammo.
    game::Bar* health = MakeBar("HealthBar", hud->transform(), {24, -24}, {0.86f, 0.2f, 0.2f, 1}, "HEALTH", 0.3f,
                                {1, 0.1f, 0.05f, 0.95f}, "alert_health");
    game::Bar* fuel = MakeBar("FuelBar", hud->transform(), {24, -52}, {0.95f, 0.6f, 0.15f, 1}, "FUEL", 0.25f,
                              {1, 0.45f, 0, 0.95f}, "alert_fuel");
    game::Bar* ammo = MakeBar("AmmoBar", hud->transform(), {24, -80}, {0.95f, 0.85f, 0.3f, 1}, "AMMO", 0.2f,
                              {1, 0.95f, 0.35f, 0.95f}, "alert_ammo");
    Localize(health->transform()->Find("Caption")->gameObject(), "Hud/Health");
    Localize(fuel->transform()->Find("Caption")->gameObject(), "Hud/Fuel");
    Localize(ammo->transform()->Find("Caption")->gameObject(), "Hud/Ammo");

    RectTransform* track = Box("Progress", hud->transform(), {0.5f, 1}, {0, -22}, {520, 16});
    Fill(track, {0, 0, 0, 0.45f});
    RectTransform* progressRect = Stretch("Fill", track->transform());
    // With both anchors at the left edge the fill has no width, so progress starts empty. The
    // width follows the anchor's x: at 0.5 it would cover half the track, 260 of 520 units.
    progressRect->SetAnchorMax({0, 1});
    Image* progress = Fill(progressRect, {0.35f, 0.8f, 0.45f, 1});
    // Has the same centre and width as the progress track above it, so equal fractions on the two
    // bars line up and can be compared by eye.
    RectTransform* deadRect = Box("DeadBar", hud->transform(), {0.5f, 1}, {0, -42}, {520, 6});
    Image* deadBar = Fill(deadRect, {0.85f, 0.1f, 0.1f, 0.9f});
    deadBar->type = ImageType::Filled;
    deadBar->SetFillAmount(0);
    Localize(Label(Box("Flag", hud->transform(), {0.5f, 1}, {280, -18}, {40, 24}), "FIN", 14)->gameObject(), "Hud/Finish");

    // the read-out stands on a shadow that mirrors it, for the bright skies
    RectTransform* speedShadow = Box("SpeedShadow", hud->transform(), {1, 0}, {-37, 27}, {220, 70});
    Text* shadow = Label(speedShadow, "0", 48, TextAnchor::LowerRight, {0, 0, 0, 0.55f});
    RectTransform* speedRect = Box("Speed", hud->transform(), {1, 0}, {-40, 30}, {220, 70});
    Text* speed = Label(speedRect, "0", 48, TextAnchor::LowerRight);
    shadow->gameObject()->AddComponent<game::TextSync>()->targetText = speed;
    Localize(Label(Box("Unit", hud->transform(), {1, 0}, {-40, 14}, {120, 20}), "km/h", 16, TextAnchor::LowerRight,
                   {1, 1, 1, 0.8f}, false)
                 ->gameObject(),
             "Hud/Speed");

    // An empty rect that marks the bag's home. Anchor, position and size are the same as the
    // bag's, so a change to one has to be made to the other. The controller receives both.
    RectTransform* goldAnchor = Box("GoldBagAnchor", hud->transform(), {1, 1}, {-40, -30}, {44, 44});
    // laid out on its anchor from the start: a run that never starts must not leave it over the message
    RectTransform* goldBag = Box("GoldBag", hud->transform(), {1, 1}, {-40, -30}, {44, 44});
    Fill(goldBag, {0.95f, 0.78f, 0.2f, 1})->raycastTarget = false;
    Label(Stretch("G", goldBag->transform()), "G", 26, TextAnchor::MiddleCenter, {0.45f, 0.3f, 0.05f, 1});

    // the control layer: joystick, skill and pause
    RectTransform* controls = Stretch("Controls", root);
    // Comes first among the controls, so the joystick, the skill button and the pause button are
    // drawn over the aiming layer.
    game::ShootingControl* aiming = BuildAimingHud(controls->transform());
    RectTransform* stickArea = Box("MoveJoystick", controls->transform(), {0, 0}, {40, 40}, {240, 240});
    // The area keeps its raycast target because the Joystick component sits on it and needs the
    // touches. The knob gives its own up, so that a touch landing on the knob reaches the area.
    Fill(stickArea, {1, 1, 1, 0.12f});
    RectTransform* knob = Box("Handle", stickArea->transform(), {0.5f, 0.5f}, {0, 0}, {96, 96});
    Fill(knob, {1, 1, 1, 0.45f})->raycastTarget = false;
    Joystick* joystick = stickArea->gameObject()->AddComponent<Joystick>();
    joystick->handle = knob;

    RectTransform* arrow = Box("FirstPlayArrow", controls->transform(), {0, 0}, {130, 300}, {60, 40});
    Label(arrow, "v", 40, TextAnchor::MiddleCenter, {1, 0.9f, 0.3f, 1});

    // The wrapper, not the button, is what the layout editor gets to move. The button is centred
    // inside it and keeps its local position of zero.
    RectTransform* skillGroup = Box("Skill", controls->transform(), {1, 0}, {-60, 130}, {130, 130});
    Button* skillBtn = MakeButton("SkillButton", skillGroup->transform(), {0.5f, 0.5f}, {0, 0}, {120, 120}, "",
                                  {0.2f, 0.35f, 0.6f, 0.85f});
    Image* skillImage = Fill(Box("Icon", skillBtn->transform(), {0.5f, 0.5f}, {0, 0}, {80, 80}), Color::white());
    // Icon and mask both lie over the button, so both let raycasts through; otherwise they would
    // stand between the finger and the skill press.
    skillImage->raycastTarget = false;
    Image* skillMask = Fill(Stretch("Mask", skillBtn->transform()), {1, 1, 1, 0.25f});
    skillMask->type = ImageType::Filled;
    skillMask->fillMethod = FillMethod::Radial360;
    skillMask->raycastTarget = false;
    // low enough that its left-handed mirror clears the resource bars
    Button* pauseBtn = MakeButton("PauseButton", controls->transform(), {1, 1}, {-24, -116}, {64, 64}, "II",
                                  {0, 0, 0, 0.45f});

    // Starts invisible with an alpha of 0 and without raycasts, since it sits in the middle of the
    // screen. It comes after the controls and before the panels, so it is drawn over the former
    // and under the latter.
    RectTransform* ring = Box("HighLight", root, {0.5f, 0.5f}, {0, 0}, {120, 120});
    Image* highLight = Fill(ring, {1, 1, 1, 0});
    highLight->raycastTarget = false;

    Button* resetButton = MakeButton("ResetButton", root, {0.5f, 0}, {0, 120}, {220, 64}, "RESET",
                                     {0.85f, 0.45f, 0.1f, 0.95f});
    resetButton->gameObject()->SetActive(false);
    Localize(resetButton->gameObject(), "Reset");

    // panels
    // The finish card: title, the counting total, a row of four badge cards, the buttons.
    // It stays clear of the HUD bars above and the speed below at 1280 x 720.
    RectTransform* finish = Panel("FinishPanel", root, "STAGE CLEAR", {0.5f, 0.95f, 0.5f, 1}, {980, 480});
    Transform* finishCard = finish->transform()->GetChild(0);
    // The finish panel alone starts at zero alpha on top of being inactive. Switching it on is not
    // enough to show it; its group has to be faded in as well.
    finish->GetComponent<CanvasGroup>()->SetAlpha(0);
    Text* rewardTotal = Label(Box("RewardTotal", finishCard, {0.5f, 1}, {0, -82}, {900, 48}), "0G + 0G", 34);
    // Pairs what the controller needs from each card: the object to reveal and the bonus line to
    // fill in.
    struct BadgeCard {
        GameObject* badge;
        Text* bonus;
    };
    // The exit button comes first among the card's parts, so that its hint ring passes
    // under the badge cards and the other buttons rather than over their texts.
    Button* exitBtn = MakeButton("ExitButton", finishCard, {0.5f, 0}, {-220, 24}, {180, 56}, "EXIT", {0.3f, 0.3f, 0.35f, 1});
    // A card's frame lies outside the badge's group, so that the row keeps its shape while
    // a badge waits for its pop. The badge's first child is its name, the part that pops.
    // A badge the run missed shows dimmed with its requirement, and "not earned" in place
    // of its bonus line.
    constexpr Vector2 kBadgeSize{220, 222};
    // Lays a faint frame and, at the same place and size, the badge group that is revealed over
    // it. The requirement key also decides the shape of the card: with a key it gets the "not
    // earned" mark and the requirement text, with nullptr, as for the VIP badge, it gets neither.
    auto badgeCard = [&](const char* name, float x, const char* caption, const char* key, const char* bonusName,
                         const char* requirement) {
        RectTransform* frame = Box((std::string(name) + "Frame").c_str(), finishCard, {0.5f, 1}, {x, -146}, kBadgeSize);
        Fill(frame, {1, 1, 1, 0.05f})->raycastTarget = false;
        RectTransform* b = Box(name, finishCard, {0.5f, 1}, {x, -146}, kBadgeSize);
        // Hides the badge with its texts while the frame, a sibling and not a child, stays
        // visible.
        b->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0);
        Fill(b, {1, 0.85f, 0.3f, 0.1f})->raycastTarget = false;
        Text* title = Label(Box("Badge", b->transform(), {0.5f, 1}, {0, -12}, {204, 40}), caption, 26,
                            TextAnchor::MiddleCenter, {1, 0.85f, 0.3f, 1});
        Localize(title->gameObject(), key);
        Fill(Box("Rule", b->transform(), {0.5f, 1}, {0, -58}, {150, 2}), {1, 0.85f, 0.3f, 0.45f})->raycastTarget = false;
        Text* bonus = Label(Box(bonusName, b->transform(), {0.5f, 1}, {0, -66}, {208, 34}), "", 22);
        // The mark takes exactly the rect of the bonus line, so only one of the two may be shown
        // at a time. It starts switched off, which leaves the place to the bonus.
        if (requirement) {
            Text* mark = Label(Box("NotEarned", b->transform(), {0.5f, 1}, {0, -66}, {208, 34}), "NOT EARNED", 20,
                               TextAnchor::MiddleCenter, {0.8f, 0.82f, 0.88f, 1});
            Localize(mark->gameObject(), "Badge/NotEarned");
            mark->gameObject()->SetActive(false);
        }
        if (requirement) AddRequirement(b->gameObject(), requirement, 110);
        return BadgeCard{b->gameObject(), bonus};
    };
    // Centres 238 units apart with cards 220 wide leave gaps of 18. The row reaches 357 + 110 =
    // 467 to either side, so it fits the 980 wide card with 23 units to spare at each end.
    const BadgeCard kill = badgeCard("BadgeKill", -357, "KILLS", "Badge/Kill", "KillBonus", "Badge/KillRequirement");
    const BadgeCard loot = badgeCard("BadgeLoot", -119, "LOOT", "Badge/Loot", "LootBonus", "Badge/LootRequirement");
    const BadgeCard timed = badgeCard("BadgeTime", 119, "TIME", "Badge/Time", "TimeBonus", "Badge/TimeRequirement");
    const BadgeCard vip = badgeCard("BadgeVip", 357, "FINISH", "Badge/Vip", "VipBonus", nullptr);
    Button* replayBtn = MakeButton("ReplayButton", finishCard, {0.5f, 0}, {0, 24}, {180, 56}, "REPLAY", {0.25f, 0.45f, 0.7f, 1});
    Button* nextBtn = MakeButton("NextButton", finishCard, {0.5f, 0}, {220, 24}, {180, 56}, "NEXT", {0.25f, 0.6f, 0.3f, 1});
    // THE END shares the place of REPLAY, and NEXT LAP below shares that of NEXT. The controller
    // receives all four buttons; two of a pair shown together would cover each other.
    Button* storyEndBtn = MakeButton("StoryEndButton", finishCard, {0.5f, 0}, {0, 24}, {220, 56}, "THE END",
                                     {0.6f, 0.4f, 0.2f, 1});
    storyEndBtn->gameObject()->SetActive(false);
    Button* challengeNextBtn = MakeButton("ChallengeNextButton", finishCard, {0.5f, 0}, {220, 24}, {180, 56}, "NEXT LAP",
                                          {0.25f, 0.6f, 0.3f, 1});
    Image* exitHighLight = AddButtonHint(exitBtn->rectTransform(), {1, 0.9f, 0.55f, 1});
    Localize(finishCard->Find("Title")->gameObject(), "Finish/Title");
    Localize(exitBtn->gameObject(), "End/Exit");
    Localize(replayBtn->gameObject(), "End/Replay");
    Localize(nextBtn->gameObject(), "End/Next");
    Localize(storyEndBtn->gameObject(), "End/StoryEnd");
    Localize(challengeNextBtn->gameObject(), "End/NextLap");

    // The four buttons on this card are 80 units apart, at 90, 10, -70 and -150, and 64 high,
    // which leaves 16 between them.
    RectTransform* pause = Panel("PausePanel", root, "PAUSED", Color::white(), {560, 520});
    Transform* pauseCard = pause->transform()->GetChild(0);
    Button* resumeBtn = MakeButton("ResumeButton", pauseCard, {0.5f, 0.5f}, {0, 90}, {240, 64}, "RESUME",
                                   {0.25f, 0.6f, 0.3f, 1});
    Button* restartBtn = MakeButton("RestartButton", pauseCard, {0.5f, 0.5f}, {0, 10}, {240, 64}, "RESTART",
                                    {0.25f, 0.45f, 0.7f, 1});
    // Bound further down, because the layout editor it opens is built from the pause panel and so
    // cannot exist yet.
    Button* arrangeBtn = MakeButton("ArrangeButton", pauseCard, {0.5f, 0.5f}, {0, -70}, {300, 64}, "ARRANGE",
                                    {0.45f, 0.4f, 0.2f, 1});
    Localize(arrangeBtn->gameObject(), "Hud/Arrange");
    Localize(pauseCard->Find("Title")->gameObject(), "Pause/Title");
    Localize(resumeBtn->gameObject(), "Pause/Resume");
    Localize(restartBtn->gameObject(), "Pause/Restart");
    Button* pauseExitBtn = MakeButton("ExitButton", pauseCard, {0.5f, 0.5f}, {0, -150}, {240, 64}, "EXIT",
                                      {0.3f, 0.3f, 0.35f, 1});
    Localize(pauseExitBtn->gameObject(), "End/Exit");

    RectTransform* gameOver = Panel("GameOverPanel", root, "WRECKED", {1, 0.4f, 0.35f, 1});
    Transform* overCard = gameOver->transform()->GetChild(0);
    // why the run ended, under the title
    Text* overReason = Label(Box("Reason", overCard, {0.5f, 1}, {0, -96}, {520, 40}), "", 24, TextAnchor::MiddleCenter,
                             {1, 0.85f, 0.75f, 1});
    // "Wrecked" is the reason the card starts with; the controller holds the text and can put
    // another in its place.
    Localize(overReason->gameObject(), "GameOver/Reason/Wrecked");
    Text* overReward = Label(Box("Reward", overCard, {0.5f, 0.5f}, {0, 40}, {520, 60}), "0G", 36);
    // the game-over card's title runs long in German: its watch button sits in the row of
    // buttons, not beside the title
    const float overRow = game::ReplayRecorder::enabled ? 180 : 90;
    Button* gameoverReplayBtn = MakeButton("ReplayButton", overCard, {0.5f, 0}, {overRow - 180, 24}, {160, 56}, "RETRY",
                                           {0.25f, 0.45f, 0.7f, 1});
    Button* overExitBtn = MakeButton("ExitButton", overCard, {0.5f, 0}, {-overRow, 24}, {160, 56}, "EXIT",
                                     {0.3f, 0.3f, 0.35f, 1});
    Localize(overCard->Find("Title")->gameObject(), "GameOver/Title");
    Localize(gameoverReplayBtn->gameObject(), "End/Retry");
    // the run just played, again, in the window (the finish card's top right, clear of its
    // buttons; the game-over card's row of buttons)
    auto* watcher = GameObject::Create("ReplayWatch")->AddComponent<game::ReplayWatch>();
    for (Transform* card : {finishCard, overCard}) {
        Button* watch = MakeButton("WatchButton", card, {1, 1}, {-16, -16}, {150, 44}, "WATCH", {0.35f, 0.3f, 0.55f, 1});
        // MakeButton has placed the button at the card's top right. For the game-over card the
        // anchors, pivot and size are replaced before the position, as the position is measured
        // from the new anchor at the bottom centre.
        if (card == overCard) {
            watch->rectTransform()->SetAnchors({0.5f, 0}, {0.5f, 0});
            watch->rectTransform()->SetPivot({0.5f, 0});
            watch->rectTransform()->SetSizeDelta({160, 56});
            watch->rectTransform()->SetAnchoredPosition({overRow, 24});
        } else {
            watch->rectTransform()->SetPivot({1, 1});
            watch->rectTransform()->SetAnchoredPosition({-16, -16});
        }
        Localize(watch->gameObject(), "End/Watch");
        watch->onClick.AddBinding(watcher, "Watch");
        // a run played back is not recorded: there is nothing of it to watch
        if (!game::ReplayRecorder::enabled) watch->gameObject()->SetActive(false);
    }
    Localize(overExitBtn->gameObject(), "End/Exit");

    // the player's own places for the joystick, the skill and the pause button
    game::HudLayoutEditor* layout = BuildHudLayout(
        root, GameHudControls(stickArea, skillGroup, pauseBtn->rectTransform()), pause->gameObject());
    arrangeBtn->onClick.AddBinding(layout, "Open");

    game::SafeGroundScaner* scanner = BuildSafeGroundScaner();

    // Added to the canvas after the panels, so a message lies over them. The object starts hidden,
    // and the controller is given its text.
    RectTransform* messageRect = Box("Message", root, {0.5f, 0.5f}, {0, 0}, {1100, 300});
    Text* message = Label(messageRect, "", 22, TextAnchor::MiddleCenter, {1, 0.85f, 0.6f, 1}, false);
    messageRect->gameObject()->SetActive(false);

    // ---- the run controller: wired while inactive, so that its creation sees every field ----
    GameObject* run = GameObject::Create("GameController");
    run->SetActive(false);
    auto* gc = run->AddComponent<GameController>();
    // An unknown stage name leaves the profile empty. The error is logged and the scene is still
    // built, which lets the message name the stage that was asked for.
    gc->defaultGameProfile = game::GameProfiles::Find(defaultStage);
    if (!gc->defaultGameProfile) Log::Error("No stage profile named \"{}\"", defaultStage);
    gc->challenge.gameProfiles = game::GameProfiles::ChallengeLaps();
    GameController::UI& u = gc->_ui;
    // Two fields carry this name. The one in the UI block gets the read-outs layer "Hud"; the one
    // on the controller itself gets the touch layer "Controls" further down.
    u.contoller = hud;
    u.healthBar = health;
    u.fuelBar = fuel;
    u.ammoBar = ammo;
    u.canvas = canvasObject;
    u.rewardBadgeKill = kill.badge;
    u.rewardBadgeLoot = loot.badge;
    u.rewardBadgeTime = timed.badge;
    u.rewardBadgeVip = vip.badge;
    u.rewardTotal = rewardTotal;
    u.rewardKillBonus = kill.bonus;
    u.rewardLootBonus = loot.bonus;
    u.rewardTimeBonus = timed.bonus;
    u.rewardVipBonus = vip.bonus;
    u.gameOverRewardTotal = overReward;
    u.gameOverReason = overReason;
    u.challengeLapSummary = AddChallengeSummary(finishCard, "Challenge/LapDone", {0.5f, 1}, {0, -372}, {900, 28});
    u.challengeOverSummary = AddChallengeSummary(overCard, "Challenge/Over", {0.5f, 0.5f}, {0, -20}, {520, 56});
    u.deadBar = deadBar;
    u.speed = speed;
    u.exitHighLight = exitHighLight;
    u.exitBtn = exitBtn;
    u.replayBtn = replayBtn;
    u.nextBtn = nextBtn;
    u.storyEndBtn = storyEndBtn;
    u.challengeNextBtn = challengeNextBtn;
    u.gameoverReplayBtn = gameoverReplayBtn;
    u.restartBtn = restartBtn;
    u.firstPlayArrow = arrow;
    u.message = message;
    gc->skyLight = sky;
    // The index decides which pack is which: 0 repair, 1 fuel, 2 ammo, 3 loot. RegisterGame gives
    // the stage check the same four in the same order, so the two lists have to change together.
    gc->repairPack = {content::packs::kPaths[0]};
    gc->fuelPack = {content::packs::kPaths[1]};
    gc->ammoPack = {content::packs::kPaths[2]};
    gc->lootPack = {content::packs::kPaths[3]};
    gc->border = border;
    gc->resetBtn = resetButton->gameObject();
    gc->progressBar = progress;
    gc->finishLine = finishLine;
    gc->deadLine = deadLine;
    gc->contoller = controls->gameObject();
    gc->finish = finish;
    gc->pause = pause;
    gc->gameOver = gameOver;
    gc->_bloodMask = bloodMask;
    // Losses carry a minus and gains a plus in the prefix. The three gold numbers differ only in
    // size, from 24 for a kill over 32 for loot to 56 for the level.
    gc->_damageNumber = Number({1, 0.35f, 0.3f, 1}, 28, "-");
    gc->_damageNumberBig = Number({1, 0.15f, 0.1f, 1}, 44, "-");
    gc->_repairNumber = Number({0.4f, 1, 0.45f, 1}, 30, "+");
    gc->_fuelNumber = Number({1, 0.7f, 0.25f, 1}, 30, "+");
    gc->_ammoNumber = Number({0.55f, 0.85f, 1, 1}, 30, "+");
    gc->_lootNumber = Number({1, 0.85f, 0.2f, 1}, 32, "+", " G");
    gc->_killLootNumber = Number({1, 0.85f, 0.2f, 1}, 24, "+", " G");
    gc->_levelLootNumber = Number({1, 0.85f, 0.2f, 1}, 56, "+", " G");
    gc->skillImage = skillImage;
    gc->skillMask = skillMask;
    gc->highLight = highLight;
    gc->goldBagAnchor = goldAnchor;
    gc->goldBag = goldBag;
    gc->moveJoystick = joystick;
    gc->_crosshair = aiming->crosshair->gameObject();
    gc->safeGroundScaner = scanner;
    // The second half of a reset: the reset button calls FindResetPosition on the controller, and
    // a place found by the scanner comes back through this binding to ResetPosition.
    scanner->onSafePositionFound.AddBinding(gc, "ResetPosition");

    // press actions
    pauseBtn->onClick.AddBinding(gc, "Pause");
    resumeBtn->onClick.AddBinding(gc, "Resume");
    // Escape, P and the controller's start button pause and resume; the controls used
    // while driving keep out of the arrow keys' way (the arrows steer)
    pauseBtn->shortcutKeys = {Key::Escape, Key::P};
    pauseBtn->shortcutButtons = {GamepadButton::Start};
    resumeBtn->backButton = true;
    resumeBtn->shortcutKeys = {Key::P};
    resumeBtn->shortcutButtons = {GamepadButton::Start};
    for (Button* b : {pauseBtn, skillBtn, resetButton}) b->navigable = false;
    // held, not clicked: the press fires the skill, the release ends a turbo
    auto* skillHold = skillBtn->gameObject()->AddComponent<game::SkillButton>();
    skillHold->onPress.AddBinding(gc, "ActiveSkill");
    skillHold->onRelease.AddBinding(gc, "DeactiveSkill");
    resetButton->onClick.AddBinding(gc, "FindResetPosition");
    // LoadAsync: its enter step hands the flag to the next scene (a plain Load with no exit
    // transition would switch at once and leave the flag behind)
    const std::string menu = SceneManager::IsRegistered("World") ? "World" : "Game";
    for (Button* b : {exitBtn, pauseExitBtn, overExitBtn}) {
        // The flag is bound ahead of the load so that it is already set when the loader starts the
        // change of scene.
        b->onClick.AddBinding(loader, "SetFlag", std::string("Campaign"));
        b->onClick.AddBinding(loader, "LoadAsync", menu);
    }
    for (Button* b : {replayBtn, gameoverReplayBtn, restartBtn}) b->onClick.AddBinding(loader, "LoadAsync", std::string("Game"));
    // The controller has to move on to the next map before the load is requested, since the same
    // "Game" scene is loaded again and differs only by what was chosen.
    nextBtn->onClick.AddBinding(gc, "SetNextMap");
    nextBtn->onClick.AddBinding(loader, "LoadAsync", std::string("Game"));
    challengeNextBtn->onClick.AddBinding(loader, "SetFlag", std::string("challenge"));
    challengeNextBtn->onClick.AddBinding(loader, "LoadAsync", std::string("Game"));
    storyEndBtn->onClick.AddBinding(loader, "LoadAsync", SceneManager::IsRegistered("StoryEnd") ? "StoryEnd" : menu);

    AddDiagnostics();
    // Has to stay the last step. Activation starts the controller's creation, and a field or
    // binding added after this line would come too late for it.
    run->SetActive(true);
}

} // namespace

// Registers the builder and fills two lists that other systems read, the replay's settings and the
// stage check's packs. It creates no scene objects itself.
void RegisterGame() {
    SceneManager::Register("Game", Build);
    // where the player put the joystick, the skill and the pause button decides what a touch hits
    auto& settings = game::ReplayRecorder::playSettings;
    // Only the keys are wanted here, so the rects are null. A key already in the list is skipped,
    // which keeps a second call from adding duplicates.
    for (const HudControl& c : GameHudControls(nullptr, nullptr, nullptr))
        if (std::none_of(settings.begin(), settings.end(), [&](const auto& s) { return s.first == c.key; }))
            settings.emplace_back(c.key, game::ReplaySetting::Type::String);
    // the stage check looks at the packs this scene lays
    game::StageCheck::packTemplates = {{"repairPack", packs::kPaths[0], 0},
                                       {"fuelPack", packs::kPaths[1], 1},
                                       {"ammoPack", packs::kPaths[2], 2},
                                       {"lootPack", packs::kPaths[3], 3}};
}

} // namespace content::scenes
