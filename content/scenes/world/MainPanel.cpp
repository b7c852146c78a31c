// The Main panel: the game's name, a greeting and the menu buttons.

#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

#include "game/front/MainController.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

void BuildMainPanel(RectTransform* panel, WorldBuild& b) {
    Label(Box("Logo", panel->transform(), {0, 1}, {48, -36}, {520, 80}), "World/Logo", 64, TextAnchor::MiddleLeft,
          palette::kAccent);
    Text* hello = Label(Box("Greeting", panel->transform(), {0, 1}, {52, -112}, {560, 40}), "", 24,
                        TextAnchor::MiddleLeft, palette::kDim, false);
    // The label starts empty and gets its text here, from the first key when there is a name to
    // greet and from the second when there is none.
    NameToken(hello, "World/Greeting", "World/GreetingNameless");

    RectTransform* buttons = Box("Buttons", panel->transform(), {0, 0.5f}, {48, -40}, {340, 400});
    struct Entry {
        const char* name;
        const char* key;
        const char* method;
        Color color;
    };
    // Listed from top to bottom. The methods are bound by name on the world controller, so
    // renaming one there means changing its string here.
    const Entry entries[] = {
        {"Campaign", "World/Campaign", "ModeCampaign", palette::kGo},
        {"Vehicle", "World/Vehicle", "ModeVehicles", palette::kButton},
        {"Challenge", "World/Challenge", "ModeChallenge", palette::kButton},
        {"Setting", "World/Setting", "ModeSetting", palette::kButton},
    };
    float y = 0;
    for (const Entry& e : entries) {
        Button* btn = MenuButton(e.name, buttons->transform(), {0, 1}, {0, y}, {340, 64}, e.key, e.color, 28);
        btn->onClick.AddBinding(b.world, e.method);
        // A button of 64 and a gap of 16. After four entries y is -320, so Quit starts at -336 and
        // ends at -392, just inside the 400 high box.
        y -= 80;
    }
    Button* quit = MenuButton("Quit", buttons->transform(), {0, 1}, {0, y - 16}, {340, 56}, "World/Quit",
                              {0.35f, 0.2f, 0.2f, 1}, 24);
    // The controller must already sit on the world controller's object when this panel is built;
    // otherwise the button is shown with nothing bound to it.
    if (auto* main = b.world->GetComponent<game::MainController>()) quit->onClick.AddBinding(main, "Quit");
}

} // namespace content::scenes::world
