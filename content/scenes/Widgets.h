#pragma once
// Small builders for the menu scenes' UI (1280 x 720 canvas units): boxes anchored to a
// point of their parent, filled rectangles, labels, buttons with a translated label.
// Texts go through localisation: pass a key, the English table gives the words.

#include "content/scenes/Rects.h"

#include "engine/core/Engine.h"
#include "engine/ui/UI.h"

#include <string>

namespace content::scenes {

/// the menus' colours
namespace palette {
inline const engine::Color kPanel{0.09f, 0.1f, 0.13f, 0.92f};
inline const engine::Color kCard{0.14f, 0.15f, 0.19f, 0.96f};
inline const engine::Color kButton{0.22f, 0.25f, 0.32f, 1};
inline const engine::Color kAccent{0.93f, 0.55f, 0.16f, 1};
inline const engine::Color kGo{0.25f, 0.6f, 0.3f, 1};
inline const engine::Color kText{0.95f, 0.95f, 0.95f, 1};
inline const engine::Color kDim{0.7f, 0.72f, 0.78f, 1};
} // namespace palette

engine::ui::Image* Fill(engine::ui::RectTransform* rt, engine::Color c, bool catchesPointer = false);
/// a text on `rt`; a non-empty `key` keeps it translated
engine::ui::Text* Label(engine::ui::RectTransform* rt, const std::string& key, int size,
                        engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleCenter,
                        engine::Color c = palette::kText, bool bold = true);
/// a button with a "Label" child showing `key`, and hover and pressed looks
engine::ui::Button* MenuButton(const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                               engine::Vector2 pos, engine::Vector2 size, const std::string& key,
                               engine::Color c = palette::kButton, int fontSize = 24);
/// a scene's root canvas at 1280 x 720
engine::ui::Canvas* MenuCanvas(const std::string& name, int sortingOrder = 0);
/// a soft ring, the sprite of hint rings and tap markers
inline constexpr const char* kRingSprite = "ui/hint_ring";
/// makes the ring's picture, once, where something draws it
void RegisterRingSprite();
/// a text translated with the player's name in its {Name} token; a player without a name
/// gets `keyWithoutName` instead when one is given (so that no "Hello, ." is left over)
void NameToken(engine::ui::Text* t, const std::string& key, const std::string& keyWithoutName = "");

} // namespace content::scenes
