/*
 * Lays a full-screen layer over a HUD with one draggable handle per control, a hint line and three
 * buttons, all tied to a HudLayoutEditor on the layer itself. Each entry of the control list gives
 * either a live target, whose present rectangle is copied, or just the fallback numbers for
 * arranging places without a HUD. The handle carries a TransformPreference that links the storage
 * key to the target, and the editor collects these components in its handles. The buttons reach
 * the editor through its method names.
 */
#include "content/scenes/HudLayout.h"

#include "engine/ui/Factory.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UI.h"

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

namespace {

void Place(RectTransform* rt, Vector2 anchor, Vector2 pos) {
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(anchor);
    rt->SetAnchoredPosition(pos);
}

void Translate(GameObject* g, const char* key) {
    // The text may sit on the object itself, like the hint, or on the "Text" child, like a
    // button's label. With neither, nothing is added.
    if (!g->GetComponent<Text>())
        if (Transform* t = g->transform()->Find("Text")) g = t->gameObject();
    if (g->GetComponent<Text>()) g->AddComponent<LocalizedText>()->SetKey(key);
}

Button* EditorButton(const char* name, RectTransform* parent, float x, const char* key, Color c) {
    Button* b = CreateButton(name, parent, {230, 60}, "");
    Place(b->rectTransform(), {0.5f, 0.5f}, {x, -10});
    b->GetComponent<Image>()->color = c;
    Text* label = b->transform()->Find("Text")->gameObject()->GetComponent<Text>();
    label->color = Color::white();
    label->bold = true;
    Translate(b->gameObject(), key);
    return b;
}

} // namespace

std::vector<HudControl> GameHudControls(RectTransform* joystick, RectTransform* skill, RectTransform* pause) {
    return {{"HudJoystick", "Hud/Stick", joystick, {0, 0}, {40, 40}, {240, 240}},
            {"HudSkill", "Hud/Skill", skill, {1, 0}, {-60, 130}, {130, 130}},
            {"HudPause", "Hud/Pause", pause, {1, 1}, {-24, -116}, {64, 64}}};
}

game::HudLayoutEditor* BuildHudLayout(Transform* root, const std::vector<HudControl>& controls, GameObject* returnTo) {
    RectTransform* layer = CreateRect("HudLayout", root);
    layer->StretchToParent();
    Image* dim = layer->gameObject()->AddComponent<Image>();
    dim->color = {0.02f, 0.03f, 0.06f, 0.55f};
    auto* group = layer->gameObject()->AddComponent<CanvasGroup>();

    Text* hint = CreateText("Hint", layer, {900, 50}, "", 26);
    Place(hint->rectTransform(), {0.5f, 1}, {0, -120});
    hint->raycastTarget = false;
    Translate(hint->gameObject(), "Hud/Hint");

    auto* editor = layer->gameObject()->AddComponent<game::HudLayoutEditor>();
    editor->group = group;
    editor->returnTo = returnTo;
    // Fallback for a null target: the skill button at {-60, 130} from the lower right corner, 130
    // units wide and high, shifts by {-65, 65} and gets its centre at {-125, 195}.
    for (const HudControl& c : controls) {
        // a control is dragged by its centre: its pivot moves there, its rectangle stays
        Vector2 anchor = c.anchor, size = c.size, position = c.position + Scale(Vector2{0.5f, 0.5f} - c.anchor, c.size);
        if (RectTransform* t = c.target) {
            // One anchor point stands for both, so a target needs equal minimum and maximum
            // anchors; only then is its size delta also its size.
            anchor = t->anchorMin();
            size = t->sizeDelta();
            // Uses the pivot the target still has, so it must run before SetPivot below.
            position = t->anchoredPosition() + Scale(Vector2{0.5f, 0.5f} - t->pivot(), size);
            t->SetPivot({0.5f, 0.5f});
            t->SetAnchoredPosition(position);
        }
        Image* handle = CreateImage(c.key, layer, size, {1, 0.85f, 0.3f, 0.3f});
        handle->rectTransform()->SetAnchors(anchor, anchor);
        handle->rectTransform()->SetAnchoredPosition(position);
        Image* frame = CreateImage("Frame", handle->rectTransform(), {0, 0}, {1, 0.85f, 0.3f, 0.8f});
        frame->rectTransform()->StretchToParent();
        // The inset leaves a strip of the handle, 3 units wide, showing as a border around the
        // frame.
        frame->rectTransform()->SetOffsetMin({3, 3});
        frame->rectTransform()->SetOffsetMax({-3, -3});
        frame->color = {0.1f, 0.1f, 0.12f, 0.55f};
        // Frame and caption let the pointer through, so that the handle under them gets the drag.
        frame->raycastTarget = false;
        // The pause button, 64 wide, gets the small type; the joystick and the skill button get
        // 22.
        Text* caption = CreateText("Caption", handle->rectTransform(), size, "", size.x < 100 ? 14 : 22);
        caption->raycastTarget = false;
        caption->bold = true;
        Translate(caption->gameObject(), c.caption);
        auto* place = handle->gameObject()->AddComponent<game::TransformPreference>();
        place->saveName = c.key;
        place->updateTarget = c.target;
        editor->handles.emplace_back(place);
    }

    Button* left = EditorButton("LeftHandedButton", layer, -250, "Hud/LeftHanded", {0.25f, 0.45f, 0.7f, 1});
    Button* reset = EditorButton("ResetButton", layer, 0, "Hud/Reset", {0.6f, 0.35f, 0.15f, 1});
    Button* done = EditorButton("DoneButton", layer, 250, "Hud/Done", {0.25f, 0.6f, 0.3f, 1});
    left->onClick.AddBinding(editor, "LeftHanded");
    reset->onClick.AddBinding(editor, "ResetLayout");
    done->onClick.AddBinding(editor, "Close");
    return editor;
}

} // namespace content::scenes
