/*
 * Plays a recorded run in a window with a viewer's controls laid over the picture. PlayReplay sets
 * up the sandbox and the viewer's state and calls PlayOnce again for each restart; PlayOnce builds
 * a fresh run, then loops: read the viewer, step recorded frames, place the camera, render. Two
 * input states take turns in one global input layer, the window's while the viewer is read and the
 * run's while the game steps and the panel is painted. Painting the strip leaves its button
 * rectangles in Viewer, where later clicks are tested against them.
 */
#include "app/ReplayPlayer.h"

#include "app/ReplayRun.h"
#include "app/ReplayStrip.h"

#include "content/Content.h"
#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/run/GameController.h"
#include "game/run/ReplayRecorder.h"
#include "game/run/SkillButton.h"
#include "game/run/StageIssue.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/Vehicle.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/ClipCache.h"
#include "engine/core/Engine.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/passes/EffectsPass.h"
#include "engine/render/passes/UIPass.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Localization.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace deadline::app {

using namespace engine;

namespace {

// The steps a viewer can choose, slowest first. Viewer::speed is an index into this table, and the
// number keys pick by position.
constexpr float kSpeeds[] = {0.25f, 0.5f, 1, 2, 4, 8};
constexpr int kSpeedCount = static_cast<int>(std::size(kSpeeds));
/// recorded frames played in one shown frame at most: a slow machine falls behind rather
/// than never showing a picture
constexpr int kMaxFramesPerShow = 48;

// Finds the step nearest to the speed asked for, starting from index 2, which is 1x. Only a
// strictly smaller distance replaces the choice, so a tie keeps the earlier one: 3 gives 2x, and
// 0.75 stays at 1x.
int SpeedIndex(float speed) {
    int best = 2;
    for (int i = 0; i < kSpeedCount; ++i)
        if (std::fabs(kSpeeds[i] - speed) < std::fabs(kSpeeds[best] - speed)) best = i;
    return best;
}

/// The player's own world while a replay plays: a scratch data folder (the run saves the
/// record as any run does), the record and preferences as they were once it ends, and no
/// recording of the replayed run.
class Sandbox {
public:
    Sandbox() {
        // The order matters: preferences are saved while the path is still the player's own, and
        // unloaded once it points at the scratch folder, so the replay does not go on with the
        // player's loaded set.
        PlayerPrefs::Save();
        saved_ = game::Data::Player();
        oldPath_ = Application::persistentDataPath();
        std::string pattern = (std::filesystem::temp_directory_path() / "deadline-replay-XXXXXX").string();
        if (mkdtemp(pattern.data())) scratch_ = pattern;
        Application::SetPersistentDataPath(scratch_.empty() ? oldPath_ + "/replay-scratch" : scratch_);
        PlayerPrefs::Unload();
        game::ReplayRecorder::enabled = false;
    }
    ~Sandbox() {
        // On the way out the replay's preferences are unloaded before the path goes back, so they
        // are not around to be saved into the player's folder.
        PlayerPrefs::Unload();
        Application::SetPersistentDataPath(oldPath_);
        game::Data::Player() = saved_;
        game::ReplayRecorder::enabled = recording_;
        Application::ResetQuit();
        std::error_code ec;
        // Empty when mkdtemp failed, and then nothing is deleted.
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    game::PlayerData saved_;
    std::string oldPath_, scratch_;
    // Initialised before the constructor body runs, so it holds the flag as it was before the body
    // turned recording off.
    bool recording_ = game::ReplayRecorder::enabled;
};

std::string Tr(const char* key, const char* fallback) {
    auto t = ui::Localization::Get().Get(key);
    return t ? *t : fallback;
}

// Gives minutes, two-digit seconds and tenths, cut off rather than rounded: 75.25 makes whole 75
// and the text 1:15.2.
std::string Clock(double seconds) {
    const int whole = static_cast<int>(seconds);
    return fmt::format("{}:{:02}.{}", whole / 60, whole % 60, static_cast<int>((seconds - whole) * 10));
}

const char* KeyName(Key k) {
    switch (k) {
        case Key::Space: return "Space";
        case Key::Up: return "Up";
        case Key::Down: return "Down";
        case Key::Left: return "Left";
        case Key::Right: return "Right";
        case Key::Return: return "Enter";
        case Key::Escape: return "Esc";
        case Key::LeftShift: case Key::RightShift: return "Shift";
        default: break;
    }
    // The names built here live as long as the program, and a std::map does not move its entries,
    // so a pointer returned below stays valid as further keys are added.
    static std::map<Key, std::string> names;
    auto [it, fresh] = names.try_emplace(k);
    if (fresh) {
        const int i = static_cast<int>(k);
        // Letters and digits are reached by their distance from the first one, which needs Key to
        // number them in sequence: a key 3 past A becomes D. What is left shows as # and its
        // number.
        if (k >= Key::A && k <= Key::Z) it->second = std::string(1, static_cast<char>('A' + (i - static_cast<int>(Key::A))));
        else if (k >= Key::Num0 && k <= Key::Num9) it->second = std::to_string(i - static_cast<int>(Key::Num0));
        else it->second = "#" + std::to_string(i);
    }
    return it->second.c_str();
}

// The enum's value is the index, so the table has to keep the order of GamepadButton; a value past
// its end gives a question mark.
const char* PadName(GamepadButton b) {
    static const char* names[] = {"A", "B", "X", "Y", "Start", "Back", "LB", "RB", "Up", "Down", "Left", "Right"};
    const auto i = static_cast<size_t>(b);
    return i < std::size(names) ? names[i] : "?";
}

// ---- drawing the player's strip: screen pixels, origin bottom left ----

class Painter {
public:
    // The order matters: later items lie over earlier ones, which is why a box is added before the
    // label on it.
    std::vector<ui::UIDrawItem> items;
    /// pixels per unit of the 1280 x 720 layout
    float k = 1;

    void Box(ui::Rect r, Color c) {
        ui::UIDrawItem item;
        item.kind = ui::DrawKind::Image;
        item.screenRect = r;
        // The corners go clockwise from the bottom left, in a space where y grows upward.
        item.corners = {Vector3{r.x, r.y, 0}, Vector3{r.x, r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
                        Vector3{r.xMax(), r.y, 0}};
        item.color = c;
        item.pixelScale = item.canvasScale = k;
        items.push_back(std::move(item));
    }
    // Four strips of thickness w laid along the inside of the edge, so the outline stays within r.
    void Frame(ui::Rect r, Color c, float w) {
        Box({r.x, r.y, r.width, w}, c);
        Box({r.x, r.yMax() - w, r.width, w}, c);
        Box({r.x, r.y, w, r.height}, c);
        Box({r.xMax() - w, r.y, w, r.height}, c);
    }
    void Label(ui::Rect r, std::string text, int size, ui::TextAnchor align, Color c = Color::white(), bool bold = true) {
        ui::UIDrawItem item;
        item.kind = ui::DrawKind::Text;
        item.screenRect = r;
        item.color = c;
        item.pixelScale = item.canvasScale = k;
        item.fontSize = size;
        item.alignment = align;
        item.runs.push_back({std::move(text), bold, size});
        // a dark copy a pixel down and right first: the letters stand out from whatever
        // bright shows behind them
        ui::UIDrawItem shadow = item;
        // A whole number of pixels and at least one, so the shadow stays crisp and visible at
        // small scales: k = 0.5 gives 1, k = 2.4 gives 2.
        const float d = std::max(1.0f, std::round(k));
        shadow.screenRect.x += d;
        shadow.screenRect.y -= d;
        shadow.color = {0, 0, 0, 0.8f * c.a};
        items.push_back(std::move(shadow));
        items.push_back(std::move(item));
    }
};

enum class Action { None, Restart, Slower, Pause, Faster, Step, Camera, Hud, Exit };

// One button of the strip as last painted. The rectangle is in window pixels and serves both the
// drawing and the test for clicks, so the two cannot drift apart.
struct BarButton {
    ui::Rect rect;
    Action action;
    std::string label;
    bool lit = false;
};

/// what the viewer does in the window, read from the viewer's own input
struct Viewer {
    bool paused = false;
    // An index into kSpeeds and not a factor: 2 stands for 1x.
    int speed = 2;
    bool freeCamera = false;
    bool hud = true;
    /// the free camera: where it stands from the vehicle (it rides along), where it looks
    Vector3 offset{0, 6, -12};
    float yaw = 0, pitch = 20;
    // False asks PlayOnce to take offset, yaw and pitch from the chase camera at the next picture
    // shown with the free camera.
    bool placed = false;
    /// pointers held down on the picture (not on a button): id -> last place
    std::map<int, Vector2> drags;
    std::vector<BarButton> buttons;
    /// the run's presses by path and when they came (seconds of the run)
    std::vector<std::pair<double, std::string>> presses;
};

/// the vehicle's place, or none
bool VehiclePosition(Vector3& out) {
    game::Vehicle* v = game::GameController::playerVehicle.get();
    // With no vehicle out is left untouched; PlayOnce relies on this when it passes in a zero
    // vector and ignores the result.
    if (!v) return false;
    out = v->transform()->position();
    return true;
}

// Keys, controller and strip buttons all end here. Changes to speed, camera and strip take effect
// on Viewer at once, while restart, leave and step are only raised as flags, because PlayOnce has
// to swap the input states back before it acts on them.
void Apply(Viewer& v, Action a, ReplayRun& run, bool& restart, bool& leave, bool& step) {
    switch (a) {
        case Action::None: break;
        case Action::Restart: restart = true; break;
        // Held at the ends of kSpeeds here and in the next case, so that v.speed stays a valid
        // index.
        case Action::Slower: v.speed = std::max(0, v.speed - 1); break;
        case Action::Faster: v.speed = std::min(kSpeedCount - 1, v.speed + 1); break;
        case Action::Pause:
            // at the end, play starts over
            if (run.done()) restart = true;
            else v.paused = !v.paused;
            break;
        case Action::Step:
            // Stepping also pauses, so the run waits after the single frame instead of playing on.
            v.paused = true;
            step = true;
            break;
        case Action::Camera:
            v.freeCamera = !v.freeCamera;
            // With placed cleared, the free camera starts from the current chase view each time
            // this switches it on.
            v.placed = false;
            break;
        case Action::Hud: v.hud = !v.hud; break;
        case Action::Exit: leave = true; break;
    }
}

/// the viewer's keys, buttons, clicks and touches of this shown frame
void ReadViewer(Viewer& v, ReplayRun& run, float wallDt, bool& restart, bool& leave, bool& step) {
    // Input means the viewer's state here, since PlayOnce swaps it in before the call. Several
    // actions can come in one shown frame, and each is applied in turn.
    auto act = [&](Action a) { Apply(v, a, run, restart, leave, step); };
    for (Key k : {Key::Space, Key::P, Key::K}) if (Input::GetKeyDown(k)) act(Action::Pause);
    for (Key k : {Key::Minus, Key::Comma, Key::PageDown}) if (Input::GetKeyDown(k)) act(Action::Slower);
    for (Key k : {Key::Equals, Key::Period, Key::PageUp}) if (Input::GetKeyDown(k)) act(Action::Faster);
    // The keys 1 to 6 pick a step directly, 1 for 0.25x and 6 for 8x. This needs Num1 and the five
    // keys after it to be consecutive in Key.
    for (int i = 0; i < kSpeedCount; ++i)
        if (Input::GetKeyDown(static_cast<Key>(static_cast<int>(Key::Num1) + i))) v.speed = i;
    for (Key k : {Key::C, Key::Tab}) if (Input::GetKeyDown(k)) act(Action::Camera);
    if (Input::GetKeyDown(Key::H)) act(Action::Hud);
    if (Input::GetKeyDown(Key::N)) act(Action::Step);
    for (Key k : {Key::Home, Key::Backspace}) if (Input::GetKeyDown(k)) act(Action::Restart);
    if (Input::GetKeyDown(Key::Escape)) act(Action::Exit);
    using B = GamepadButton;
    const std::pair<B, Action> pad[] = {{B::Start, Action::Pause},       {B::South, Action::Pause},
                                        {B::LeftShoulder, Action::Slower}, {B::RightShoulder, Action::Faster},
                                        {B::North, Action::Camera},      {B::West, Action::Restart},
                                        {B::DPadRight, Action::Step},    {B::DPadUp, Action::Hud},
                                        {B::Back, Action::Exit},         {B::East, Action::Exit}};
    for (auto [b, a] : pad)
        if (Input::GetGamepadButtonDown(b)) act(a);

    // clicks and touches: a button of the strip, or a drag on the picture that turns the
    // free camera (two fingers move it)
    float look[2] = {0, 0};
    Vector3 move{};
    for (const InputEvent& e : Input::events()) {
        if (!e.IsPointer()) continue;
        if (e.type == InputEventType::PointerDown) {
            // The rectangles are those of the last painted strip. With the strip hidden they are
            // ignored, so a press there starts a drag instead of working a button nobody can see.
            const BarButton* hit = nullptr;
            if (v.hud)
                for (const BarButton& b : v.buttons)
                    if (b.rect.Contains(e.position)) hit = &b;
            if (hit) act(hit->action);
            else v.drags[e.pointerId] = e.position;
        } else if (e.type == InputEventType::PointerMove) {
            auto it = v.drags.find(e.pointerId);
            // A pointer that went down on a button has no entry, so sliding off the button does
            // not turn the camera.
            if (it == v.drags.end()) continue;
            const Vector2 d = e.position - it->second;
            it->second = e.position;
            // Dragging the picture takes over from the chase camera, but a move event of zero
            // length does not.
            if (!v.freeCamera && d.magnitude() > 0) {
                v.freeCamera = true;
                v.placed = false;
            }
            // Two pointers or more shift the camera against the drag, so the picture seems to
            // follow the fingers; a single one turns it. Each finger adds its own share: two
            // fingers moving 50 pixels to the right subtract 1 each, and move.x ends at -2.
            if (v.drags.size() >= 2) {
                move.x -= d.x * 0.02f;
                move.z -= d.y * 0.02f;
            } else {
                look[0] += d.x * 0.25f;
                look[1] -= d.y * 0.25f;
            }
        } else if (e.type == InputEventType::PointerUp) {
            v.drags.erase(e.pointerId);
        }
    }
    // a mouse button let go outside the window never says so
    if (!Input::GetMouseButton(0) && !Input::GetMouseButton(1) && !Input::GetMouseButton(2)) v.drags.erase(-1);
    // What follows steers the free camera alone; the actions and drags above are handled with
    // either camera.
    if (!v.freeCamera) return;

    // Turning goes by real time, 90 degrees a second or 1.5 degrees in a frame of 1/60 s. The
    // replay's speed has no part in it, so the camera can also be moved while the run is paused.
    const float turn = 90 * wallDt;
    look[0] += (Input::GetKey(Key::Right) ? turn : 0) - (Input::GetKey(Key::Left) ? turn : 0);
    look[1] += (Input::GetKey(Key::Down) ? turn : 0) - (Input::GetKey(Key::Up) ? turn : 0);
    look[0] += Input::GetGamepadAxis(GamepadAxis::RightX) * 120 * wallDt;
    look[1] -= Input::GetGamepadAxis(GamepadAxis::RightY) * 120 * wallDt;
    v.yaw += look[0];
    // Kept 5 degrees short of straight up and straight down, where the direction of view would
    // line up with the vertical axis.
    v.pitch = std::clamp(v.pitch + look[1], -85.0f, 85.0f);

    const float pace = (Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift) ? 45.0f : 15.0f) * wallDt;
    move.z += ((Input::GetKey(Key::W) ? 1.0f : 0.0f) - (Input::GetKey(Key::S) ? 1.0f : 0.0f)) * pace;
    move.x += ((Input::GetKey(Key::D) ? 1.0f : 0.0f) - (Input::GetKey(Key::A) ? 1.0f : 0.0f)) * pace;
    move.y += ((Input::GetKey(Key::R) ? 1.0f : 0.0f) - (Input::GetKey(Key::F) ? 1.0f : 0.0f)) * pace;
    move.z += Input::GetGamepadAxis(GamepadAxis::LeftY) * pace;
    move.x += Input::GetGamepadAxis(GamepadAxis::LeftX) * pace;
    move.y += (Input::GetGamepadAxis(GamepadAxis::TriggerRight) - Input::GetGamepadAxis(GamepadAxis::TriggerLeft)) * pace;
    // A scroll is an amount already, not a held key, so it is not scaled by time.
    move.z += Input::mouseScrollDelta().y * 2;
    // Sideways and forward movement follows the direction of view, pitch included, while R and F
    // move along the world's vertical. The sum goes into the offset from the vehicle, so the
    // camera goes on riding along.
    const Quaternion q = Quaternion::Euler(v.pitch, v.yaw, 0);
    v.offset += q * Vector3{move.x, 0, move.z} + Vector3{0, move.y, 0};
}

/// the run's inputs as the strip shows them
void PaintInputs(Painter& p, const Viewer& v, const ReplayRun& run, int width, int height) {
    // This must run while the input layer holds the run's state; painted between the two swaps in
    // PlayOnce, the panel would show the viewer's own keys instead of the recorded ones.
    const float k = p.k;
    const Color panel{0.04f, 0.05f, 0.08f, 0.9f}, dim{1, 1, 1, 0.35f}, lit{1, 0.8f, 0.25f, 1};
    const ui::Rect box{width - 250 * k, height * 0.5f - 120 * k, 234 * k, 230 * k};
    p.Box(box, panel);
    p.Label({box.x + 10 * k, box.yMax() - 30 * k, box.width - 20 * k, 24 * k}, Tr("Replay/Inputs", "INPUTS"), 16,
            ui::TextAnchor::MiddleLeft, {1, 1, 1, 0.8f});

    // the stick: the run's joystick as the game reads it
    Vector2 stick{};
    // The controller and its joystick can each be absent; the stick then stays at zero and the dot
    // sits in the middle.
    if (auto* gc = game::GameController::Instance)
        if (ui::Joystick* j = gc->moveJoystick.get()) stick = {j->Horizontal(), j->Vertical()};
    const ui::Rect pad{box.x + 12 * k, box.yMax() - 128 * k, 90 * k, 90 * k};
    p.Box(pad, {1, 1, 1, 0.08f});
    p.Frame(pad, dim, std::max(1.0f, k));
    p.Box({pad.x + pad.width * 0.5f - 0.5f * k, pad.y, std::max(1.0f, k), pad.height}, {1, 1, 1, 0.15f});
    p.Box({pad.x, pad.y + pad.height * 0.5f - 0.5f * k, pad.width, std::max(1.0f, k)}, {1, 1, 1, 0.15f});
    const float dot = 14 * k;
    // The dot's centre travels half of what the pad leaves beside the dot, so at full tilt its
    // edge touches the frame: 90 - 14 leaves 38 units each way.
    const Vector2 c{pad.x + pad.width * 0.5f + std::clamp(stick.x, -1.0f, 1.0f) * (pad.width - dot) * 0.5f,
                    pad.y + pad.height * 0.5f + std::clamp(stick.y, -1.0f, 1.0f) * (pad.height - dot) * 0.5f};
    p.Box({c.x - dot / 2, c.y - dot / 2, dot, dot}, stick.magnitude() > 0.01f ? lit : dim);
    p.Label({pad.x, pad.y - 22 * k, pad.width, 20 * k}, Tr("Replay/Stick", "STICK"), 13, ui::TextAnchor::MiddleCenter,
            {1, 1, 1, 0.7f});

    // fire and skill, lit while held
    const bool fire = game::ShootingControl::Instance && game::ShootingControl::Instance->isDrag;
    bool skill = false;
    if (GameObject* g = GameObject::Find("Canvas/Controls/Skill/SkillButton"))
        if (auto* s = g->GetComponent<game::SkillButton>()) skill = s->isHeld();
    auto chip = [&](float y, const std::string& text, bool on) {
        const ui::Rect r{box.x + 114 * k, y, 108 * k, 38 * k};
        p.Box(r, on ? Color{0.85f, 0.3f, 0.15f, 0.9f} : Color{1, 1, 1, 0.08f});
        p.Label(r, text, 15, ui::TextAnchor::MiddleCenter, on ? Color::white() : Color{1, 1, 1, 0.55f});
    };
    chip(box.yMax() - 84 * k, Tr("Replay/Fire", "FIRE"), fire);
    chip(box.yMax() - 128 * k, Tr("Replay/Skill", "SKILL"), skill);

    // keys, mouse buttons and controller buttons held, and the last button pressed by path
    std::string held;
    auto add = [&](const std::string& s) { held += (held.empty() ? "" : " ") + s; };
    for (int i = 1; i < static_cast<int>(Key::Count); ++i)
        if (Input::GetKey(static_cast<Key>(i))) add(KeyName(static_cast<Key>(i)));
    for (int b = 0; b < 3; ++b)
        if (Input::GetMouseButton(b)) add(Tr(b == 0 ? "Replay/MouseLeft" : "Replay/MouseOther", b == 0 ? "Mouse" : "Mouse2"));
    for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
        if (Input::GetGamepadButton(static_cast<GamepadButton>(b))) add(PadName(static_cast<GamepadButton>(b)));
    if (const int touches = Input::touchCount(); touches > 0)
        add(fmt::format("{} {}", touches, Tr("Replay/Touches", "touch")));
    p.Label({box.x + 10 * k, box.y + 36 * k, box.width - 20 * k, 36 * k},
            Tr("Replay/Held", "Held:") + " " + (held.empty() ? "-" : held), 13, ui::TextAnchor::UpperLeft,
            {1, 1, 1, 0.85f}, false);
    // A press stays named for 3 seconds of the run's own time, so it does not fade while the
    // replay is paused. Only the part of its path after the last slash is shown, to fit the narrow
    // panel.
    std::string pressed = "-";
    if (!v.presses.empty() && run.seconds() - v.presses.back().first < 3) {
        pressed = v.presses.back().second;
        if (const auto slash = pressed.rfind('/'); slash != std::string::npos) pressed = pressed.substr(slash + 1);
    }
    p.Label({box.x + 10 * k, box.y + 6 * k, box.width - 20 * k, 28 * k},
            Tr("Replay/Pressed", "Pressed:") + " " + game::Printable(pressed), 13, ui::TextAnchor::UpperLeft,
            {1, 1, 1, 0.85f}, false);

    // where the run's pointer and fingers are
    auto mark = [&](Vector2 at, Color col) {
        const float s = 18 * k, w = std::max(2.0f, 2 * k);
        p.Frame({at.x - s / 2, at.y - s / 2, s, s}, col, w);
    };
    // The position (0, 0) is taken as no pointer so far and gets no mark.
    if (Input::mousePosition() != Vector2{}) mark(Input::mousePosition(), Input::GetMouseButton(0) ? lit : dim);
    for (const Touch& t : Input::touches()) mark(t.position, lit);
}

// Measures before it paints: the widths come from the translated labels, the strip is fitted
// between the game's own controls, and then the boxes, labels and buttons are placed. It changes
// the Viewer it is given, by replacing the list of buttons.
void PaintBar(Painter& p, Viewer& v, const ReplayRun& run, int width, int height) {
    const float k = p.k;
    const double total = run.replay().Duration();
    const Color backing{0.04f, 0.05f, 0.08f, 0.96f};

    // the strip sits between the game's joystick and its speed read-out; its buttons are as
    // wide as their labels in the language shown, the strip as wide as its buttons
    const std::string pause = Tr("Replay/Pause", "PAUSE"), play = Tr("Replay/Play", "PLAY"), again = Tr("Replay/Again", "AGAIN");
    const std::string chase = Tr("Replay/Camera/Chase", "CHASE CAMERA"), freeCam = Tr("Replay/Camera/Free", "FREE CAMERA");
    const std::string speedText = fmt::format("{}x", kSpeeds[v.speed]);
    // These names are positions in slots below, so both lists must keep the same order. Speed has
    // a slot and a text but no button.
    enum Slot { Restart, Slower, Pause, Faster, Speed, Step, Camera, Hud, Exit };
    // A slot whose label changes lists each text it may show, so the layout is the same whichever
    // one is up and the buttons keep their places when play is paused.
    const std::vector<StripSlot> slots = {
        {{"|<"}, 40},
        {{"<<"}, 40},
        {{pause, play, again}, 84},
        {{">>"}, 40},
        {{"0.25x"}, 48, 18},
        {{Tr("Replay/Step", "STEP")}, 66},
        {{chase, freeCam}, 114},
        {{Tr("Replay/Hide", "HIDE")}, 80},
        {{Tr("Replay/Exit", "LEAVE")}, 70},
    };
    // the top row: the title at the left, at the end how the run ended in the middle, the clock at the right
    const std::string title = Tr("Replay/Title", "REPLAY") + "  " + game::Printable(run.replay().stage);
    const std::string clock = Clock(run.seconds()) + " / " + Clock(total);
    const game::ReplayOutcome& o = run.replay().outcome;
    const std::string ending =
        run.done() ? Tr("Replay/Ended", "END OF REPLAY") + " - " +
                         (o.finished ? Tr("Replay/Finished", "finished") : o.gameOver ? Tr("Replay/GameOver", "game over") : Tr("Replay/Left", "left"))
                   : std::string();
    // the ending centred with room for the longer of title and clock on both sides
    const float side = std::max(StripTextWidth(title, 15), StripTextWidth(Clock(total) + " / " + Clock(total), 15)) + 16;
    const float rowW = 2 * kStripMargin + (ending.empty() ? 0 : StripTextWidth(ending, 15) + 2 * side);
    // the room between the game's joystick and its speed read-out
    float left = 0, right = static_cast<float>(width);
    if (auto* gc = game::GameController::Instance) {
        if (ui::Joystick* j = gc->moveJoystick.get())
            if (auto* rt = j->GetComponent<ui::RectTransform>(); rt && j->gameObject()->activeInHierarchy())
                left = rt->screenRect().xMax() + 8 * k;
        if (auto* speed = gc->_ui.speed.get())
            if (auto* rt = speed->GetComponent<ui::RectTransform>(); rt && speed->gameObject()->activeInHierarchy()) {
                // the read-out's box is wider than its digits: a right-aligned one takes
                // the room of three at its right edge
                const ui::Rect box = rt->screenRect(), units = rt->canvasRect();
                // The alignments are numbered left, centre, right within each row, so the
                // remainder by 3 is the column, and 2 means right-aligned.
                const int a = static_cast<int>(speed->alignment) % 3;
                // The text is measured in the units of the read-out's canvas, and the ratio of the
                // two widths turns them into pixels: 300 pixels for 200 units gives 1.5. A canvas
                // box without width falls back to k, which avoids dividing by zero.
                const float digits = StripTextWidth("888", speed->fontSize, speed->bold) * (units.width > 0 ? box.width / units.width : k);
                right = (a == 2 ? box.xMax() - digits : box.x) - 8 * k;
            }
    }
    const StripLayout strip = LayOutStrip(slots, std::max(650.0f, rowW), 86, 8, 38, width, k, left, right);
    const ui::Rect& bar = strip.bar;
    p.Box(bar, backing);
    // how far the run has played
    const float share = total > 0 ? static_cast<float>(std::clamp(run.seconds() / total, 0.0, 1.0)) : 1.0f;
    const ui::Rect track{bar.x + 10 * k, bar.yMax() - 14 * k, bar.width - 20 * k, 5 * k};
    p.Box(track, {1, 1, 1, 0.15f});
    p.Box({track.x, track.y, track.width * share, track.height}, {1, 0.8f, 0.25f, 0.95f});
    const ui::Rect row{bar.x + 10 * k, bar.yMax() - 38 * k, bar.width - 20 * k, 22 * k};
    p.Label(row, title, 15, ui::TextAnchor::MiddleLeft, {1, 0.85f, 0.35f, 0.95f});
    if (!ending.empty()) p.Label(row, ending, 15, ui::TextAnchor::MiddleCenter, {1, 0.85f, 0.35f, 1});
    p.Label(row, clock, 15, ui::TextAnchor::MiddleRight, {1, 1, 1, 0.95f});

    // Clicks are tested against this list, so it is rebuilt with each paint; kept from an earlier
    // one, it would miss a changed window size or label.
    v.buttons.clear();
    auto button = [&](Slot s, Action a, std::string label, bool lit = false) {
        v.buttons.push_back({strip.slots[s], a, std::move(label), lit});
    };
    button(Restart, Action::Restart, "|<");
    button(Slower, Action::Slower, "<<");
    button(Pause, Action::Pause, run.done() ? again : v.paused ? play : pause, v.paused);
    button(Faster, Action::Faster, ">>");
    button(Step, Action::Step, Tr("Replay/Step", "STEP"));
    button(Camera, Action::Camera, v.freeCamera ? freeCam : chase, v.freeCamera);
    button(Hud, Action::Hud, Tr("Replay/Hide", "HIDE"));
    button(Exit, Action::Exit, Tr("Replay/Exit", "LEAVE"));
    for (const BarButton& b : v.buttons) {
        const Color c = b.action == Action::Exit ? Color{0.6f, 0.2f, 0.18f, 1}
                        : b.lit                 ? Color{0.85f, 0.55f, 0.15f, 1}
                                                : Color{0.2f, 0.21f, 0.25f, 1};
        p.Box(b.rect, c);
        p.Label(b.rect, b.label, 14, ui::TextAnchor::MiddleCenter);
    }
    p.Label(strip.slots[Speed], speedText, 18, ui::TextAnchor::MiddleCenter, {1, 0.85f, 0.35f, 1});

    // a banner while paused; how the run ended is told in the strip (above, a banner
    // would cover the title of the game's own end panel)
    if (v.paused && !run.done()) {
        const std::string banner = Tr("Replay/Paused", "PAUSED");
        const float w = std::max(520.0f, StripTextWidth(banner, 24) + 40);
        const ui::Rect top{width * 0.5f - w * 0.5f * k, height - 170 * k, w * k, 46 * k};
        p.Box(top, backing);
        p.Label(top, banner, 24, ui::TextAnchor::MiddleCenter, {1, 0.85f, 0.35f, 1});
    }
    // the keys, on a backing of their own just above the strip
    const std::string help =
        Tr("Replay/Help", "Space pause  -/+ speed  N step  C camera  WASD R F, arrows or drag: free camera  Home again  H hide  Esc leave");
    const float helpW = std::min(StripTextWidth(help, 12, false) + 16, width / k - 8);
    // Centred over the strip, then pushed back inside the window. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow.
    const float helpX = std::clamp(bar.center().x - helpW * 0.5f * k, 0.0f, std::max(0.0f, width - helpW * k));
    const ui::Rect helpBox{helpX, bar.yMax() + 3 * k, helpW * k, 20 * k};
    p.Box(helpBox, backing);
    p.Label(helpBox, help, 12, ui::TextAnchor::MiddleCenter, {1, 1, 1, 0.9f}, false);
}

// Why a round of play stopped. Restart makes PlayReplay start another round, Failed becomes status
// 2, and the others end with status 0.
enum class Ending { Left, Restart, Closed, Shot, Failed };

// Plays one round from the start of the run. A restart comes back in with the same Viewer and the
// same shown, so the speed, camera and strip choices carry over, and a frame limit counts across
// rounds.
Ending PlayOnce(Window& window, const game::Replay& rep, const ReplayViewOptions& o, Viewer& v, InputState& viewerInput,
                int& shown, std::string& error) {
    Application::SetHeadless(false);
    // Locals are destroyed in reverse order, so the run and the renderer are gone before the
    // runtime they were created under.
    Runtime rt;
    GLRenderer renderer;
    UIPass::Install();
    EffectsPass::Install();
    ClipCache::SetFolder(ClipCache::DefaultFolder());
    content::RegisterAll();
    ReplayRun run(rep);
    if (std::string why = run.Begin(); !why.empty()) {
        error = why;
        return Ending::Failed;
    }
    // The times of the presses count from the start of the run. An entry left from an earlier
    // round, say at 40 s, would have a negative age after a restart and be shown at once.
    v.presses.clear();

    Painter painter;
    int width = window.width(), height = window.height();
    // The callback refers to locals of this function, so it has to be removed before the return at
    // the end. Through these references it also sees the window size as the loop updates it.
    const int overlay = RenderWorld::Get().AddOverlaySource([&](int, int, std::vector<OverlayBatch>& out) {
        if (!v.hud) return;
        painter.items.clear();
        // The scale is 1 at a height of 720 pixels and 1.5 at 1080; below 360 it stays at 0.5 so
        // that the text shrinks no further.
        painter.k = std::max(0.5f, height / 720.0f);
        // once the run is over its inputs are still, and the game's end panel wants the room
        if (!run.done()) PaintInputs(painter, v, run, width, height);
        PaintBar(painter, v, run, width, height);
        UIPass::Build(painter.items, out);
    });

    // For a screenshot each pass counts as 1/60 s, so the picture after a given number of frames
    // does not depend on how fast the machine is.
    const bool fixedStep = !o.screenshot.empty();
    auto last = std::chrono::steady_clock::now();
    // Seconds of the run still to be played: real time multiplied by the speed fills it, and
    // recorded frames spend it.
    double budget = 0;
    bool pausedAt = false;
    size_t nextCheckpoint = 0;
    bool wentOff = false, told = false;
    // the chase camera's pose as the run left it; the free camera is shown instead of it
    Vector3 chasePos{};
    Quaternion chaseRot{};
    bool haveChase = false;
    Ending ending = Ending::Left;
    for (;;) {
        // the viewer's input in, the run's aside
        Input::Swap(viewerInput);
        window.SetTextInput(false);
        // The events have to be pumped between the two swaps; outside them the viewer's keys would
        // land in the state that steers the recorded run.
        const bool open = window.PumpEvents();
        width = window.width();
        height = window.height();
        float wallDt = 1.0f / 60.0f;
        if (!fixedStep) {
            const auto now = std::chrono::steady_clock::now();
            // A longer stall counts as a quarter of a second, so the replay does not leap ahead
            // after it.
            wallDt = std::min(0.25f, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        bool restart = false, leave = false, step = false;
        ReadViewer(v, run, wallDt, restart, leave, step);
        // Swapped back before the loop can be left, so that the last swap in PlayReplay finds the
        // window's state in viewerInput.
        Input::Swap(viewerInput);
        if (!open || Application::quitRequested()) {
            ending = Ending::Closed;
            break;
        }
        if (restart || leave) {
            // Restart wins when both were asked for in the same frame.
            ending = restart ? Ending::Restart : Ending::Left;
            break;
        }

        Camera* cam = Camera::main();
        // The pose of the free camera is undone before the run steps, so the game's own camera
        // code goes on from where it left the camera and not from the viewer's place.
        if (cam && haveChase) cam->transform()->SetPositionAndRotation(chasePos, chaseRot);
        int frames = 0;
        if (step && !run.done()) {
            // A single step plays one frame whatever the budget holds, and takes nothing from it.
            frames = 1;
        } else if (!v.paused && !run.done()) {
            // At most one second of the run is owed. At 8x a stall of 0.25 s asks for 2 s and is
            // cut to 1; kMaxFramesPerShow then allows 48 frames, which at 1/60 s each use 0.8 s
            // and leave about 0.2 s for the next pass.
            budget = std::min(budget + wallDt * kSpeeds[v.speed], 1.0);
            while (!run.done() && frames < kMaxFramesPerShow && budget >= run.replay().frames[run.frame()].dt) {
                budget -= run.replay().frames[run.frame()].dt;
                ++frames;
            }
        }
        for (int i = 0; i < frames; ++i) {
            // the run is checked as it plays, as the verifier does: a replay that goes another
            // way (a game changed under it) says so rather than showing a run that never was
            const uint32_t at = run.frame();
            while (nextCheckpoint < rep.checkpoints.size() && rep.checkpoints[nextCheckpoint].frame < at) ++nextCheckpoint;
            // A checkpoint describes the state before its frame is played, so the comparison has
            // to come before run.Step().
            if (nextCheckpoint < rep.checkpoints.size() && rep.checkpoints[nextCheckpoint].frame == at) {
                if (!wentOff && !(game::ReplayRecorder::Checkpoint(at) == rep.checkpoints[nextCheckpoint])) {
                    // Set at the first difference and not cleared in this round, so the warning
                    // names that frame alone and the verdict at the end remembers it.
                    wentOff = true;
                    Log::Warning("The replay goes another way than the run it recorded from frame {} on", at);
                }
                ++nextCheckpoint;
            }
            // Read before the step, because the step moves run.frame() on; the press is stamped
            // with the run time at which its frame begins.
            for (const game::ReplayEvent& e : rep.frames[run.frame()].events)
                if (e.kind == game::ReplayEvent::Kind::Press) v.presses.emplace_back(run.seconds(), e.path);
            run.Step();
            if (o.pauseAt >= 0 && !pausedAt && run.seconds() >= o.pauseAt) {
                // pausedAt lets this happen once in a round, so the viewer can play on afterwards.
                // The break keeps the remaining frames of this pass from running past the pause.
                pausedAt = v.paused = true;
                break;
            }
        }
        if (run.done()) {
            budget = 0;
            // The loop goes on showing the last picture after the run is over, so this flag keeps
            // the verdict from being logged on each pass.
            if (!told) {
                told = true;
                // Three things must hold: no checkpoint differed, the outcome equals the recorded
                // one, and no press is reported missing.
                if (!wentOff && game::ReplayRecorder::Outcome() == rep.outcome && run.missingPress().empty())
                    Log::Info("The replay ends as the run did ({} frames, {:.1f} s)", run.frame(), run.seconds());
                else
                    Log::Warning("The replay does not end as the run did");
            }
        }
        // Fetched again, because stepping the run may have changed which camera is the main one.
        cam = Camera::main();
        if (cam) {
            // Noted before the free camera moves the same object; taken afterwards, the viewer's
            // pose would be put back as the chase pose on the next pass.
            chasePos = cam->transform()->position();
            chaseRot = cam->transform()->rotation();
            haveChase = true;
            if (v.freeCamera) {
                Vector3 anchor{};
                // Without a vehicle the anchor stays at zero, and the offset is then a place in
                // the world.
                VehiclePosition(anchor);
                if (!v.placed) {
                    // the free camera starts where the chase camera is
                    v.offset = chasePos - anchor;
                    const Vector3 e = chaseRot.eulerAngles();
                    v.yaw = e.y;
                    // An angle above 180 is brought below zero to fit the range of -85 to 85 used
                    // for the pitch: 350 becomes -10.
                    v.pitch = e.x > 180 ? e.x - 360 : e.x;
                    v.placed = true;
                }
                cam->transform()->SetPositionAndRotation(anchor + v.offset, Quaternion::Euler(v.pitch, v.yaw, 0));
            }
        }
        renderer.Render(width, height);
        ++shown;
        // The limit counts pictures shown, not recorded frames, and goes on counting while the run
        // is paused; zero means no limit.
        const bool lastFrame = o.frames > 0 && shown >= o.frames;
        if (lastFrame && !o.screenshot.empty()) {
            std::vector<uint8_t> pixels;
            int w = 0, h = 0;
            if (!renderer.ReadPixels(pixels, w, h) || !WritePng(o.screenshot, pixels, w, h)) {
                error = "cannot write " + o.screenshot;
                ending = Ending::Failed;
            } else {
                Log::Info("Wrote {} ({}x{}) after {} frames", o.screenshot, w, h, shown);
                ending = Ending::Shot;
            }
        }
        window.SwapBuffers();
        if (lastFrame) break;
    }
    RenderWorld::Get().RemoveOverlaySource(overlay);
    return ending;
}

} // namespace

int PlayReplay(Window& window, const game::Replay& replay, const ReplayViewOptions& o, std::string& error) {
    // Made before the first round and undone when this function returns, so all restarts share one
    // scratch folder and the player's record comes back once.
    Sandbox sandbox;
    Viewer v;
    v.speed = SpeedIndex(o.speed);
    v.freeCamera = o.freeCamera;
    v.hud = !o.hideHud;
    // the viewer's input: what the window held when the replay began
    InputState viewerInput;
    // From here the layer holds the newly made state and viewerInput the window's, which is the
    // arrangement PlayOnce expects on entry and leaves behind on each way out.
    Input::Swap(viewerInput);
    int shown = 0;
    Ending ending;
    do {
        ending = PlayOnce(window, replay, o, v, viewerInput, shown, error);
    } while (ending == Ending::Restart);
    // the window's input back in the input layer for whoever runs next
    Input::Swap(viewerInput);
    return ending == Ending::Failed ? 2 : 0;
}

} // namespace deadline::app
