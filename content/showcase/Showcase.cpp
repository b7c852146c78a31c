/*
 * Assembles a demonstration scene in code: a road in fog with trees, rocks, turning primitives, a
 * lamp and glass, plus sparks, a comet and a HUD. Register hands Build to the scene manager; Build
 * sets fog, camera, music and sun, places the objects, and calls BuildEffects and BuildHud along
 * the way. After that the small Behaviour classes carry the motion, each working from the clock
 * and fetching the component it drives from its own object, so that component has to be on the
 * same object. Positions and colours that outside readers of the picture rely on come from Layout.
 */
#include "content/showcase/Showcase.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/Recipes.h"
#include "engine/audio/synth/Synth.h"
#include "engine/core/Engine.h"
#include "engine/render/Render.h"
#include "engine/render/Textures.h"
#include "engine/render/effects/LineRenderer.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/render/passes/EffectsPass.h"
#include "engine/ui/UI.h"

#include <cmath>

namespace content::showcase {

using namespace engine;

namespace {

// Turns by an angle scaled with the frame's duration, so the speed does not depend on the frame
// rate; 40 degrees a second is a full turn in 9 seconds.
class Spin : public Behaviour {
public:
    Vector3 degreesPerSecond{0, 40, 0};
    void Update() override { transform()->Rotate(degreesPerSecond * Time::deltaTime); }
};

// pulses the emission of its own material instance
class Glow : public Behaviour {
public:
    Color color{1, 0.55f, 0.15f, 1};
    float period = 1.6f;
    // The keyword is switched on once, before the first Update writes the emission colour every
    // frame.
    void Start() override { GetComponent<MeshRenderer>()->material()->EnableKeyword("_EMISSION"); }
    void Update() override {
        // k swings between 0.1 and 1, so the glow dims but never goes out. One pulse takes period
        // seconds, which must not be zero.
        float k = 0.55f + 0.45f * std::sin(Time::time * 2 * Mathf::PI / period);
        GetComponent<MeshRenderer>()->material()->SetColor("_EmissionColor", color * k);
    }
};

// scrolls the road's markings toward the camera, as if driving
class Scroll : public Behaviour {
public:
    float speed = 0.6f;
    void Update() override {
        // The offset goes into the shared material, so every object using that material would
        // scroll along; the road has one to itself.
        auto m = GetComponent<MeshRenderer>()->sharedMaterial();
        // Computed from the total time rather than added up per frame, so uneven frames cause no
        // drift.
        m->SetTextureOffset("_MainTex", {0, -Time::time * speed});
    }
};

// Each call makes a new material. Objects that should share one must be given the same pointer, as
// the trees and rocks are.
std::shared_ptr<Material> Paint(const char* name, Color c) { return std::make_shared<Material>(name, c); }

// Position and rotation are set in world space even under a parent, while the scale is local and
// so multiplies with the parent's.
GameObject* Place(PrimitiveType type, std::shared_ptr<Material> m, Vector3 pos, Vector3 scale,
                  Vector3 euler = {}, Transform* parent = nullptr) {
    GameObject* g = CreatePrimitive(type, std::move(m), parent);
    g->transform()->SetPosition(pos);
    g->transform()->SetLocalScale(scale);
    g->transform()->SetEulerAngles(euler);
    return g;
}

// asphalt with a dashed centre line, repeated along the road
std::shared_ptr<Texture2D> RoadTexture() {
    auto t = std::make_shared<Texture2D>(64, 64, "Road");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Three texels on each side: columns 0 to 2 and 61 to 63.
            bool edge = x < 3 || x > 60;
            // Four columns wide and 36 of the 64 rows long; the other 28 rows are the gap before
            // the next repeat.
            bool dash = x >= 30 && x <= 33 && y < 36;
            // A fixed pattern instead of random noise, so the texture is the same on every run.
            // The remainder is 0 to 4, adding at most 0.08: x = 10, y = 1 gives 83 % 5 = 3, hence
            // 0.06.
            float grain = 0.02f * static_cast<float>((x * 7 + y * 13) % 5);
            Color c = (edge || dash) ? Color{0.92f, 0.9f, 0.8f, 1} : Color{0.27f + grain, 0.27f + grain, 0.3f + grain, 1};
            t->SetPixel(x, y, c);
        }
    t->Apply();
    return t;
}

void Tree(Vector3 at, float height, const std::shared_ptr<Material>& leaves, const std::shared_ptr<Material>& bark) {
    GameObject* root = GameObject::Create("Tree");
    // The root is moved before the parts are hung under it. Place gives them world positions, and
    // moving the root afterwards would shift them a second time.
    root->transform()->SetPosition(at);
    // A cylinder is two units high at scale 1, so a centre and a scale of 0.2 height make a trunk
    // from the ground up to 0.4 height.
    Place(PrimitiveType::Cylinder, bark, at + Vector3{0, height * 0.2f, 0}, {0.35f, height * 0.2f, 0.35f}, {},
          root->transform());
    // The cone reaches from 0.27 to 0.97 of the height and so overlaps the trunk's top. The turn
    // taken from z keeps neighbours from facing the same way: z = 6 gives 102 degrees, z = 16
    // gives 272.
    Place(PrimitiveType::Cone, leaves, at + Vector3{0, height * 0.62f, 0}, {height * 0.45f, height * 0.7f, height * 0.45f},
          {0, at.z * 17, 0}, root->transform());
}

// the fill of a bar or ring, going round for ever
class FillCycle : public Behaviour {
public:
    float period = 4;
    void Update() override {
        auto* img = GetComponent<ui::Image>();
        // Rises from 0 to 1 in the first half of the period and falls back in the second. With
        // period 4 the fill is 0.5 at one second, 1 at two, 0.5 at three and 0 at four.
        img->SetFillAmount(Mathf::PingPong(Time::time / period * 2, 1));
    }
};

// The anchor doubles as the pivot, so pos reads as a margin from that corner: anchor {1, 0} with
// pos {-24, 24} puts the box's lower right corner 24 units in from the parent's.
ui::RectTransform* Box(ui::RectTransform* parent, Vector2 anchor, Vector2 pos, Vector2 size, const char* name) {
    ui::RectTransform* rt = ui::CreateRect(name, parent);
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

ui::Text* Label(ui::RectTransform* parent, Vector2 anchor, Vector2 pos, Vector2 size, const std::string& text, int fontSize,
                ui::TextAnchor align, Color color = Color::white()) {
    ui::Text* t = Box(parent, anchor, pos, size, "Text")->gameObject()->AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = align;
    t->color = color;
    return t;
}

// a soft round dot, for rings and badges
std::shared_ptr<Texture2D> Disc(int size) {
    auto t = std::make_shared<Texture2D>(size, size, "Disc");
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre, hence the half added to x and y, which keeps the
            // ring symmetrical.
            float d = std::sqrt((x + 0.5f - r) * (x + 0.5f - r) + (y + 0.5f - r) * (y + 0.5f - r));
            // The product of an outer and an inner edge, each fading over 1.25 pixels. For size
            // 128, r is 64: alpha is full from about 40.9 to 62.75 and zero inside 39.7 and beyond
            // 64, so the middle stays clear.
            float ring = Mathf::Clamp01((r - d) * 0.8f) * Mathf::Clamp01((d - r * 0.62f) * 0.8f);
            t->SetPixel(x, y, {1, 1, 1, ring});
        }
    t->Apply();
    return t;
}

// a comet that loops over the road and leaves a fading trail
class Comet : public Behaviour {
public:
    Vector3 centre{1.2f, 3.4f, 6};
    std::vector<Vector3> trail;
    void Update() override {
        float t = Time::time * 1.3f;
        // The height swings twice for each swing sideways, which draws a figure of eight from the
        // front. One round takes 2 pi / 1.3, about 4.8 seconds.
        Vector3 p = centre + Vector3{std::sin(t) * 2.6f, std::sin(2 * t) * 0.7f, std::cos(t) * 1.2f};
        transform()->SetPosition(p);
        // The newest point goes first, so the line's wide, bright start sits at the comet and its
        // transparent end at the oldest point.
        trail.insert(trail.begin(), p);
        // One point is added per frame and 28 are kept, about half a second of trail at 60 frames
        // a second.
        if (trail.size() > 28) trail.pop_back();
        GetComponent<LineRenderer>()->SetPositions(trail);
    }
};

void BuildEffects() {
    // sparks: a burst every second and a half, falling back, lighting the ground
    GameObject* fountain = GameObject::Create("Sparks");
    fountain->transform()->SetPosition({-1.6f, 0.2f, 5});
    ParticleSystem* ps = fountain->AddComponent<ParticleSystem>();
    ps->main.duration = 1.5f;
    ps->main.loop = true;
    ps->main.startLifetime = MinMax::Between(0.9f, 1.5f);
    ps->main.startSpeed = MinMax::Between(5, 8);
    ps->main.startSize = MinMax::Between(0.25f, 0.55f);
    ps->main.startColor.color = {1, 0.55f, 0.12f, 1};
    ps->main.startColor.colorMax = {1, 0.9f, 0.35f, 1};
    // Makes each spark take a colour between the two above rather than the first alone.
    ps->main.startColor.range = true;
    ps->main.gravityModifier = 0.9f;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    // The steady stream adds 18 sparks over the 1.5 second loop, filling the pause between bursts.
    ps->emission.rateOverTime = 12;
    ps->emission.bursts.push_back({0, 45, 1, 0.01f, 1});
    ps->shape.shapeType = ParticleSystemShapeType::Cone;
    ps->shape.angle = 28;
    ps->shape.radius = 0.25f;
    // Tips the cone from facing along z to facing straight up.
    ps->shape.rotation = {-90, 0, 0};
    ps->lights.enabled = true;
    // Only a tenth of the sparks carry a light, and never more than three at once, which bounds
    // the cost of lighting.
    ps->lights.ratio = 0.1f;
    ps->lights.maxLights = 3;
    ps->lights.range = 4;
    ps->lights.intensity = 0.8f;
    auto* look = fountain->AddComponent<ParticleSystemRenderer>();
    look->additive = true;

    GameObject* comet = CreatePrimitive(PrimitiveType::Sphere, std::make_shared<Material>("Comet", Color{0.6f, 0.95f, 1, 1}));
    comet->transform()->SetLocalScale({0.45f, 0.45f, 0.45f});
    comet->GetComponent<MeshRenderer>()->material()->EnableKeyword("_EMISSION");
    comet->GetComponent<MeshRenderer>()->material()->SetColor("_EmissionColor", {0.2f, 0.5f, 0.6f, 1});
    LineRenderer* line = comet->AddComponent<LineRenderer>();
    line->startWidth = 0.4f;
    line->endWidth = 0.02f;
    line->startColor = {0.55f, 0.95f, 1, 0.9f};
    line->endColor = {0.2f, 0.5f, 1, 0};
    comet->AddComponent<LineRendererStyle>()->additive = true;
    // Comes after the LineRenderer, which Comet's Update fetches and uses without a check.
    comet->AddComponent<Comet>();
}

void BuildHud() {
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<ui::RectTransform>();
    ui::Canvas* canvas = root->AddComponent<ui::Canvas>();
    // Sizes and offsets below are in units of this 1280 by 720 layout.
    canvas->referenceResolution = {1280, 720};
    ui::RectTransform* top = canvas->rectTransform();

    // a title plate at the top left
    ui::Image* plate = Box(top, {0, 1}, {24, -24}, {430, 96}, "Plate")->gameObject()->AddComponent<ui::Image>();
    plate->color = {0.08f, 0.1f, 0.14f, 0.62f};
    Label(plate->rectTransform(), {0, 1}, {18, -10}, {400, 44}, "<b>DEADLINE</b> showcase", 30,
          ui::TextAnchor::UpperLeft);
    Label(plate->rectTransform(), {0, 1}, {18, -54}, {400, 30},
          "Flat-shaded primitives, sun, fog and <b>glow</b>", 17, ui::TextAnchor::UpperLeft,
          {0.85f, 0.9f, 1, 1});

    // bars: horizontal fills, as health and fuel
    const struct {
        const char* name;
        Color color;
        float period;
    } bars[] = {{"HEALTH", {0.86f, 0.25f, 0.22f, 1}, 5}, {"FUEL", {0.95f, 0.72f, 0.2f, 1}, 7}};
    for (int i = 0; i < 2; ++i) {
        // The bars are 30 high and 44 apart, leaving a gap of 14: HEALTH starts at 24, FUEL at 68.
        Vector2 at{24, 24 + 44.0f * i};
        ui::Image* back = Box(top, {0, 0}, at, {300, 30}, "Bar")->gameObject()->AddComponent<ui::Image>();
        back->color = {0.06f, 0.07f, 0.1f, 0.7f};
        ui::RectTransform* fillRt = ui::CreateRect("Fill", back->rectTransform());
        fillRt->StretchToParent();
        ui::Image* fill = fillRt->gameObject()->AddComponent<ui::Image>();
        fill->color = bars[i].color;
        // The image keeps the full size of its back plate; FillCycle changes only how much of it
        // is drawn.
        fill->type = ui::ImageType::Filled;
        fill->fillMethod = ui::FillMethod::Horizontal;
        fill->gameObject()->AddComponent<FillCycle>()->period = bars[i].period;
        // Made after the fill, so the name is drawn over it.
        Label(back->rectTransform(), {0, 0}, {10, 0}, {280, 30}, bars[i].name, 16, ui::TextAnchor::MiddleLeft);
    }

    // a skill ring: a radial fill over a dim ring, with its number in the middle
    Textures::Register("showcase/ring", Disc(128));
    ui::Image* dim = Box(top, {1, 0}, {-24, 24}, {120, 120}, "Ring")->gameObject()->AddComponent<ui::Image>();
    // Found by the key registered just above; the fill below uses the same key, so both rings line
    // up exactly.
    dim->sprite.key = "showcase/ring";
    dim->color = {0, 0, 0, 0.45f};
    ui::RectTransform* ringRt = ui::CreateRect("Fill", dim->rectTransform());
    ringRt->StretchToParent();
    ui::Image* ring = ringRt->gameObject()->AddComponent<ui::Image>();
    ring->sprite.key = "showcase/ring";
    ring->color = {0.4f, 0.85f, 1, 1};
    ring->type = ui::ImageType::Filled;
    ring->fillMethod = ui::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->gameObject()->AddComponent<FillCycle>()->period = 3;
    Label(dim->rectTransform(), {0.5f, 0.5f}, {0, 0}, {120, 40}, "<size=30><b>3</b></size>", 20,
          ui::TextAnchor::MiddleCenter);

    // a raw image: a picture made in code, with a caption
    auto sunset = std::make_shared<Texture2D>(64, 32, "Sunset");
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // Dividing by 31, the last row's index, makes the first and last rows exactly the two
            // end colours.
            float t = y / 31.0f;
            sunset->SetPixel(x, y, Color::Lerp({0.98f, 0.55f, 0.25f, 1}, {0.25f, 0.3f, 0.6f, 1}, t));
        }
    sunset->Apply();
    ui::RawImage* raw = Box(top, {1, 1}, {-24, -24}, {160, 80}, "Picture")->gameObject()->AddComponent<ui::RawImage>();
    raw->texture.id = Textures::Handle(sunset);
    Label(raw->rectTransform(), {0.5f, 0}, {0, 4}, {160, 24}, "raw image", 14, ui::TextAnchor::LowerCenter);
}

void Build() {
    using L = Layout;
    // sky, fog and light
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogColor(L::fogColor);
    RenderSettings::SetFogStartDistance(L::fogStart);
    RenderSettings::SetFogEndDistance(L::fogEnd);
    RenderSettings::SetAmbientLight({0.46f, 0.48f, 0.56f, 1});

    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition(L::cameraPosition);
    cam->transform()->SetEulerAngles(L::cameraEuler);
    Camera* c = cam->AddComponent<Camera>();
    c->fieldOfView = L::fieldOfView;
    c->farClipPlane = L::farClip;
    // The same colour as the fog, so distant objects fade into the sky. Fog is complete at 140,
    // before the far plane at 150 cuts anything off.
    c->backgroundColor = L::fogColor;
    cam->AddComponent<AudioListener>();
    // music to look at it by
    AudioSource* music = cam->AddComponent<AudioSource>();
    music->clip = synth::Render(synth::MenuMusicLoop());
    music->loop = true;
    music->volume = 0.5f;
    music->Play();

    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({48, -38, 0});
    Light* light = sun->AddComponent<Light>();
    light->color = {1, 0.94f, 0.82f, 1};
    light->intensity = 0.85f;

    // ground and road
    Place(PrimitiveType::Plane, Paint("Grass", {0.42f, 0.62f, 0.34f, 1}), {0, 0, 60}, {40, 1, 40});
    auto asphalt = Paint("Road", Color::white());
    asphalt->SetMainTexture(RoadTexture());
    asphalt->SetTextureScale("_MainTex", {1, 40});
    // Runs from z = -20, behind the camera at -12, to 180, past the fog's end. Its top lies at
    // 0.04, just above the grass, so the two surfaces do not flicker through each other.
    GameObject* road = Place(PrimitiveType::Cube, asphalt, {0, 0.02f, 80}, {8, 0.04f, 200});
    road->AddComponent<Scroll>();

    // the primitives, turning slowly
    const struct {
        PrimitiveType type;
        Color color;
    } row[] = {
        {PrimitiveType::Cube, {0.93f, 0.45f, 0.2f, 1}},     {PrimitiveType::Wedge, {0.95f, 0.75f, 0.2f, 1}},
        {PrimitiveType::Cylinder, {0.35f, 0.75f, 0.45f, 1}}, {PrimitiveType::Cone, {0.3f, 0.6f, 0.9f, 1}},
        {PrimitiveType::Sphere, {0.6f, 0.4f, 0.85f, 1}},    {PrimitiveType::Capsule, {0.9f, 0.4f, 0.6f, 1}},
    };
    for (int i = 0; i < 6; ++i) {
        float x = -8.75f + 3.5f * i;
        // Cylinder and capsule are two units high at scale 1, the other shapes one.
        float h = row[i].type == PrimitiveType::Cylinder || row[i].type == PrimitiveType::Capsule ? 2.0f : 1.0f;
        // Half the final height plus 0.1, so all six float just above the ground: a cylinder's
        // centre is at 1.6, a cube's at 0.85.
        GameObject* g = Place(row[i].type, Paint("Primitive", row[i].color), {x, 0.75f * h + 0.1f, 12},
                              {1.5f, 0.75f, 1.5f});
        // Replaces the flattened scale given to Place; the height above is worked out for this
        // 1.5, so change them together.
        g->transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
        g->AddComponent<Spin>()->degreesPerSecond = {0, 30.0f + 8 * i, 0};
    }

    // the reference boxes
    Place(PrimitiveType::Cube, Paint("Red", L::red), L::redBox, Vector3::one() * L::redBoxSize, {0, 20, 0});
    auto white = Paint("White", {0.95f, 0.95f, 0.95f, 1});
    Place(PrimitiveType::Cube, white, L::nearWhite, {2, 2, 2}, {0, -25, 0});
    // Some 122 units from the camera, where linear fog from 12 to 140 covers roughly 85 percent,
    // while the near box of the same material shows almost none.
    Place(PrimitiveType::Cube, white, L::farWhite, Vector3::one() * L::farWhiteSize);

    // a glowing lamp with a point light, and a pane of glass
    auto pole = Paint("Pole", {0.3f, 0.3f, 0.33f, 1});
    Place(PrimitiveType::Cylinder, pole, {-7.5f, 1.6f, 22}, {0.25f, 1.6f, 0.25f});
    GameObject* bulb = Place(PrimitiveType::Sphere, Paint("Bulb", {1, 0.9f, 0.7f, 1}), {-7.5f, 3.5f, 22}, {1, 1, 1});
    // Pulses the bulb's emission only; the point light added next keeps a steady intensity.
    bulb->AddComponent<Glow>();
    Light* lamp = bulb->AddComponent<Light>();
    lamp->type = LightType::Point;
    lamp->color = {1, 0.6f, 0.25f, 1};
    lamp->intensity = 1.6f;
    lamp->range = 9;
    auto glass = Paint("Glass", {0.55f, 0.85f, 1, 0.35f});
    glass->transparent = true;
    Place(PrimitiveType::Cube, glass, {8, 1.6f, 20}, {3, 3, 0.3f}, {0, -30, 0});

    // trees down both sides, fading into the fog
    auto leaves = Paint("Leaves", {0.2f, 0.5f, 0.27f, 1});
    auto bark = Paint("Bark", {0.45f, 0.3f, 0.2f, 1});
    for (int i = 0; i < 14; ++i) {
        float z = 6 + i * 10.0f;
        // Scatters the trees in a repeatable way, from 0 to 3.6. For i = 3, 111 % 7 = 6 gives 3.6:
        // the left tree stands at x = -14.1 and is 7.66 high, the right one at 14.6 and 4.92 high.
        float wobble = static_cast<float>((i * 37) % 7) * 0.6f;
        Tree({-10.5f - wobble, 0, z}, 5.5f + wobble * 0.6f, leaves, bark);
        // Half a step further on, so the two rows alternate.
        Tree({11 + wobble, 0, z + 5}, 6.0f - wobble * 0.3f, leaves, bark);
    }
    BuildEffects();
    BuildHud();
    // rocks: low wedges by the road
    auto stone = Paint("Stone", {0.55f, 0.55f, 0.58f, 1});
    for (int i = 0; i < 8; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        // Sides alternate, and the distance cycles through 5.6, 6.3 and 7. Even turned, a rock
        // reaches about 1.14 from its centre, so it stays off the road, whose edge is at 4.
        Place(PrimitiveType::Wedge, stone, {side * (5.6f + (i % 3) * 0.7f), 0.35f, 28.0f + i * 11}, {1.4f, 0.7f, 1.8f},
              {0, i * 47.0f, 0});
    }
}

} // namespace

// Builds nothing itself; it has to run before the scene is asked for by name.
void Register() { SceneManager::Register("Showcase", Build); }

} // namespace content::showcase
