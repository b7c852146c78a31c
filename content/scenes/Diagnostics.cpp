/*
 * Builds a small text panel in the lower left corner of its own canvas, and a behaviour that
 * switches it on F3. Toggle and read-out sit on the canvas object rather than on the panel, so the
 * key is still noticed while the panel is inactive.
 */
#include "content/scenes/Diagnostics.h"

#include "game/front/DynamicResolutionTest.h"

#include "engine/ui/Factory.h"
#include "engine/ui/UI.h"

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

namespace {

/// shows and hides the read-out on F3; the read-out works only while shown
class DiagnosticsToggle : public Behaviour {
public:
    Ref<GameObject> panel;
    Ref<game::DynamicResolutionTest> readOut;
    void Update() override {
        if (!Input::GetKeyDown(Key::F3) || !panel) return;
        // The new state comes from the panel itself and is given to both, so panel and read-out
        // cannot drift apart here.
        const bool on = !panel->activeSelf();
        panel->SetActive(on);
        if (readOut) readOut->SetEnabled(on);
    }
};

} // namespace

void AddDiagnostics() {
    Canvas* canvas = CreateCanvas("Diagnostics", {1280, 720}, 0.5f);
    canvas->sortingOrder = 100;
    Image* back = CreateImage("Panel", canvas->rectTransform(), {330, 112}, {0, 0, 0, 0.6f});
    back->rectTransform()->SetAnchors({0, 0}, {0, 0});
    back->rectTransform()->SetPivot({0, 0});
    back->rectTransform()->SetAnchoredPosition({12, 12});
    back->raycastTarget = false;
    Text* text = CreateText("Text", back->rectTransform(), {310, 100}, "", 16);
    text->alignment = TextAnchor::UpperLeft;
    text->color = {0.7f, 1, 0.7f, 1};
    text->raycastTarget = false;
    auto* readOut = canvas->gameObject()->AddComponent<game::DynamicResolutionTest>();
    readOut->screenText = text;
    readOut->SetEnabled(false);
    // Panel and read-out both start off, so the first F3 turns both on.
    back->gameObject()->SetActive(false);
    auto* toggle = canvas->gameObject()->AddComponent<DiagnosticsToggle>();
    toggle->panel = back->gameObject();
    toggle->readOut = readOut;
}

} // namespace content::scenes
