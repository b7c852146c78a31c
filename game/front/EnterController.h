#pragma once
// The entry scene: asks a new player for a name, then loads the one scene that comes
// next — the closing story once the campaign is done and the story not yet told, the
// world menu once the opening story was seen, the opening story otherwise. The load
// runs in the background behind the loading page's bar; the scene flag is left alone.

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

#include <string>

namespace game {

/// code points a player name may hold
inline constexpr int kPlayerNameLimit = 20;

class EnterController : public engine::Behaviour {
public:
    // ---- scene data ----
    /// fills with the progress of the load
    engine::Ref<engine::ui::Image> loadingBar;
    engine::Ref<engine::ui::InputField> inputName;
    engine::Ref<engine::GameObject> inputPage;
    engine::Ref<engine::GameObject> loadingPage;

    /// Whether the record has a name. A record read from a file counts as named even
    /// with an empty name (it was saved before a name was asked for); only a record
    /// that was never stored and holds no name has none.
    static bool NameIsSet();
    /// the scene Enter() loads for the record as it is now
    static std::string NextScene();

    void Ask();
    void Enter();
    /// the confirm button and the name field's Return
    void Submit();
    /// the scene being loaded; empty until Enter()
    const std::string& loading() const { return loading_; }

    void Start() override;
    void Update() override;

    DEADLINE_METHODS(EnterController, engine::Behaviour, DEADLINE_METHOD(EnterController, Submit))

private:
    engine::Coroutine LoadSceneAsync(std::string sceneName);
    std::string loading_;
    /// the field takes typing again next frame (it lets go of the focus after a Return)
    bool refocus_ = false;
};

} // namespace game
