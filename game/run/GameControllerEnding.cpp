// The run controller's time pressure, reset and endings: the dead line and its damage,
// the stuck detector and the reset onto safe ground, the finish and the game over with
// their rewards and animated panels. The rules themselves are in DeadLine and RunRewards.
//
// Index:  dead line  ·  stuck and reset  ·  finish  ·  finish panel  ·  game over

#include "game/run/GameController.h"

#include "game/audio/AudioBox.h"
#include "game/data/Data.h"
#include "game/run/DeadLine.h"
#include "game/run/RunRewards.h"
#include "game/vehicle/Vehicle.h"

#include "engine/anim/Tween.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LocalizedText.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace game {

using namespace engine;

namespace {

// The kill, loot and boss counts are statics of the controller, but the pack total belongs to one
// run's instance, so the caller passes it in. The result is a copy taken at the call: counts that
// change later don't reach a reward already worked out from it.
RunRewards::Counters RunCounters(int lootPackTotal) {
    return {.killCount = GameController::killCount,
            .zombieTotal = GameController::zombieTotal,
            .lootCount = GameController::lootCount,
            .lootTotal = GameController::lootTotal,
            .lootG = GameController::lootG,
            .bossKillCount = GameController::bossKillCount,
            .lootPackTotal = lootPackTotal};
}

/// fades a canvas group to `alpha` over `seconds`
void FadeGroup(ui::CanvasGroup* group, float alpha, float seconds) {
    // A panel without a canvas group is simply shown at once, with no fade.
    if (!group) return;
    Tween::To<float>(group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, alpha,
                     seconds);
}

/// shows a panel over its whole parent and fades its group in from `from` (none: as it is)
void OpenPanel(ui::RectTransform* panel, std::optional<float> from) {
    if (!panel) return;
    panel->StretchToParent();
    panel->gameObject()->SetActive(true);
    auto* group = panel->GetComponent<ui::CanvasGroup>();
    // The start value has to be set before the fade begins. The game-over panel passes 0 and comes
    // up from invisible; the finish panel passes none and fades from the alpha it already has.
    if (group && from) group->SetAlpha(*from);
    FadeGroup(group, 1, 1);
}

/// a badge not earned: dimmed, its "NotEarned" mark in place of the bonus line
void ShowUnearnedBadge(GameObject* badge, ui::Text* bonus, float alpha) {
    if (!badge) return;
    if (auto* group = badge->GetComponent<ui::CanvasGroup>()) group->SetAlpha(alpha);
    Transform* mark = badge->transform()->Find("NotEarned");
    // Without the mark the badge is only dimmed and its bonus line stays visible, so the badge is
    // never left with neither.
    if (!mark) return;
    mark->gameObject()->SetActive(true);
    if (bonus) bonus->gameObject()->SetActive(false);
}

Transform* FirstChild(Component* c) {
    return c && c->transform()->childCount() > 0 ? c->transform()->GetChild(0) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- dead line

void GameController::MoveDeadLine() {
    // One pace value drives both the line's target and the HUD bar, which keeps the two in
    // agreement within a frame.
    const float pace = DeadLine::Pace(minMeterPerSec, timeCount, deadTimeBuffer);
    Rigidbody* body = Body();
    if (deadLine && body) {
        Transform* t = deadLine->transform();
        Vector3 at = t->position();
        const float z = DeadLine::Advance(at.z, DeadLine::Target(pace, body->position().z, deadLineBuffer));
        // Only z ever changes; x and y stay as the scene placed them. The position is written only
        // when the line really moved.
        if (z != at.z) t->SetPosition({at.x, at.y, z});
    }
    // The bar needs only the profile, so it keeps filling even when there is no dead line or body.
    // Finish() reads this fill back to judge the time badge, so the bar is an input to the rewards
    // and not just decoration.
    if (_ui.deadBar && profile_) _ui.deadBar->SetFillAmount(DeadLine::DeadBarFill(pace, deadLineBuffer, profile_->length));
}

void GameController::BehindDeadLineDamage() {
    if (isFinished || isGameover) return;
    Rigidbody* body = Body();
    if (!body || !deadLine) return;
    const float lineZ = deadLine->transform()->position().z;
    const float bodyZ = body->position().z;
    // Level with the line counts as not behind: with the line at z 100, a body at 100 takes
    // nothing and one at 99.5 is hit. The negated form also returns when either value is NaN.
    if (!(bodyZ < lineZ)) return;
    const float damage = DeadLine::Damage(lineZ, bodyZ, Vehicle::baseHealth);
    AudioOption option;
    option.point = playerVehicle ? playerVehicle->transform()->position() : body->position();
    AudioBox::Play(DeadLine::Sound(damage, Vehicle::baseHealth), option);
    // The tally grows by at least 1 a hit, while ApplyDamage gets the unrounded amount: a hit of
    // 0.4 adds 1 here but costs 0.4 there.
    if (!isFinished) Vehicle::damageByDeadLine += std::max(1.0f, damage);
    Vehicle::ApplyDamage(damage);
    // Read after ApplyDamage, so it sees the health this hit left. GameOver() later uses the flag
    // to tell a dead-line loss from a wreck.
    if (Vehicle::health <= 0) caughtByDeadLine_ = true;
}

// ---------------------------------------------------------------- stuck and reset

void GameController::UpdateBlockingCheckFactor() {
    Rigidbody* body = Body();
    if (!body) return;
    const float stick = moveJoystick ? moveJoystick->Direction().magnitude() : 0;
    // Height of the body's own up axis: 1 when upright, 0 when lying on its side, -1 when upside
    // down.
    const float upY = (body->rotation() * Vector3::up()).y;
    // The previous factor goes back in with the frame time, so the value carries over from frame
    // to frame until ResetPosition() sets it to 0. A missing joystick counts as a stick at rest.
    blockingCheckFactor =
        DeadLine::BlockingFactor(blockingCheckFactor, stick, body->velocity().magnitude(), upY, Time::deltaTime);
    if (resetBtn) {
        const bool show = blockingCheckFactor >= DeadLine::kShowReset;
        if (resetBtn->activeSelf() != show) resetBtn->SetActive(show);
    }
}

void GameController::FindResetPosition() {
    Rigidbody* body = Body();
    if (!safeGroundScaner || !body) return;
    const Vector3 b = body->position();
    // The scan starts 5 m ahead of the body at the scanner's own height: a body at (2, 1, 40) with
    // the scanner at y 10 gives (2, 10, 45). The position found comes back through
    // ResetPosition().
    safeGroundScaner->StartScan({b.x, safeGroundScaner->transform()->position().y, b.z + 5});
}

void GameController::ResetPosition(Vector3 newPosition) {
    blockingCheckFactor = 0;
    Vehicle* vehicle = playerVehicle.get();
    if (!vehicle) return;
    if (GameObject* cleaner = vehicle->safeGroundCleaner.get()) {
        cleaner->SetActive(true);
        Tween::Scale(cleaner->transform(), 1.0f, 1)->From(0.0f);
    }
    // A kinematic body ignores gravity and forces, so physics doesn't pull against the lift.
    // ResetPositionDone() has to switch this back, or the vehicle could no longer drive.
    if (Rigidbody* body = Body()) body->SetIsKinematic(true);
    // a reset that comes while the last one still moves takes over: one lift, one landing
    Transform* root = vehicle->transform();
    Tween::Kill(root);
    // Without this, a second reset 0.4 s into the first would get the old landing 0.6 s into its
    // own lift, and the body would turn dynamic in mid-air.
    CancelInvoke("ResetPositionDone");
    Tween::Move(root, newPosition, 1)->SetUpdate(UpdateType::Fixed);
    Tween::Rotate(root, {0, 0, 1}, 1, RotateMode::Fast)->SetUpdate(UpdateType::Fixed);
    ++resetCount;
    // The delay matches the 1 s of the move and rotation above; change them together, or physics
    // returns before or after the vehicle has arrived.
    Invoke("ResetPositionDone", 1);
}

// Undoes the two temporary states of ResetPosition(), the active cleaner and the kinematic body.
// It is invoked by name, so its entry in the header's method table must stay.
void GameController::ResetPositionDone() {
    if (Vehicle* vehicle = playerVehicle.get())
        if (GameObject* cleaner = vehicle->safeGroundCleaner.get()) cleaner->SetActive(false);
    if (Rigidbody* body = Body()) body->SetIsKinematic(false);
}

// ---------------------------------------------------------------- finish

int GameController::TotalRewardG() {
    return profile_ ? RunRewards::TotalRewardG(*profile_, RunCounters(lootPackTotal)) : 0;
}

void GameController::Finish() {
    // Whichever ending comes first shuts out the other, so a run is paid once.
    if (isFinished || isGameover) return;
    // Set before anything else because SaveChallenge() further down reads it to record the lap as
    // finished.
    isFinished = true;
    AudioBox::Play("ui/win");
    AudioBox::Play("ui/reward_supplement");
    if (!profile_) return;
    const GameProfile& p = *profile_;
    PlayerData& player = Data::Player();
    Log::Info("Finished {} in {:.1f} s", p.name, timeCount);

    if (levelLootNumber && _ui.contoller)
        ui::FloatingNumber::Spawn(*levelLootNumber, p.levelReward, _ui.contoller.get(), Vector2{0, 0});
    DeactiveSkill();

    // Asked before CreditFinish() changes the player's record, so the answer rests on the state
    // before this finish.
    if (RunRewards::ShowsStoryEnd(player, p)) {
        Show(_ui.exitBtn.get(), false);
        Show(_ui.replayBtn.get(), false);
        Show(_ui.nextBtn.get(), false);
        Show(_ui.storyEndBtn.get(), true);
    } else {
        Show(_ui.storyEndBtn.get(), false);
    }

    // a scene without the bar measures the time badge the way the bar would show it
    const float deadBar = _ui.deadBar ? _ui.deadBar->fillAmount()
                                      : DeadLine::DeadBarFill(DeadLine::Pace(minMeterPerSec, timeCount, deadTimeBuffer),
                                                              deadLineBuffer, p.length);
    const RunRewards::Finish f = RunRewards::ForFinish(p, RunCounters(lootPackTotal), deadBar);
    // Copied into fields because the panel's steps run later through Invoke, when the local result
    // is gone.
    totalRewardG = f.totalRewardG;
    vipBonus = f.vipBonus;
    killBonus = f.killBonus;
    lootBonus = f.lootBonus;
    timeBonus = f.timeBonus;
    totalBonusG = f.totalBonusG;
    // Badges are kept apart from their bonuses because a badge may pay 0. Such a badge is not
    // dimmed by ShowFinish(), but it gets no pop either, since the pops go by the bonus.
    badgesEarned.clear();
    if (f.killBadge) badgesEarned.push_back("kill");
    if (f.lootBadge) badgesEarned.push_back("loot");
    if (f.timeBadge) badgesEarned.push_back("time");

    // Must follow the assignments above: the counters take their end values from totalRewardG and
    // totalBonusG at this call.
    UpdateRewardGText();
    // the stage flags and unlocks are the campaign's: a challenge lap only takes its pay
    RunRewards::CreditFinish(player, p, f, challenge.enable);
    if (challenge.enable) SaveChallenge();
    // SaveChallenge() saves too, but it returns early when the record has no entry for the
    // vehicle, and a campaign finish never calls it. This save covers both.
    player.Save();
    Invoke("ShowFinish", 1.1f);
}

// ---------------------------------------------------------------- finish panel

void GameController::ShowFinish() {
    // the badges' sentences get their percentage before the panel shows them
    if (profile_) {
        const std::string requirement = RunRewards::Requirement(profile_->bonusRequirement);
        for (GameObject* badge : {_ui.rewardBadgeKill.get(), _ui.rewardBadgeLoot.get(), _ui.rewardBadgeTime.get()}) {
            if (!badge) continue;
            if (Transform* t = badge->transform()->Find("Requirement/Percent"))
                if (auto* token = t->GetComponent<ui::LocalizationToken>()) token->SetValue(requirement);
        }
    }
    OpenPanel(finish.get(), std::nullopt);
    if (contoller) contoller->SetActive(false);
    if (!profile_) return;
    const GameProfile& p = *profile_;

    // One line serves all three badges, as they share the profile's bonus rate and the same base
    // reward.
    const std::string line = RunRewards::BonusLine(p.bonus, totalRewardG);
    for (Text* t : {_ui.rewardKillBonus.get(), _ui.rewardLootBonus.get(), _ui.rewardTimeBonus.get()})
        if (t) t->text = line;
    if (_ui.rewardVipBonus) _ui.rewardVipBonus->text = RunRewards::VipLine(totalRewardG);
    // the badges missed show what they ask for, dimmed, so the player knows what to aim at
    auto earned = [this](const char* badge) {
        return std::find(badgesEarned.begin(), badgesEarned.end(), badge) != badgesEarned.end();
    };
    const struct {
        GameObject* badge;
        Text* bonus;
        bool earned;
    } missed[] = {{_ui.rewardBadgeKill.get(), _ui.rewardKillBonus.get(), earned("kill")},
                  {_ui.rewardBadgeLoot.get(), _ui.rewardLootBonus.get(), earned("loot")},
                  {_ui.rewardBadgeTime.get(), _ui.rewardTimeBonus.get(), earned("time")}};
    // The VIP badge is not in the table, so a missing VIP bonus is never shown as a missed goal.
    for (const auto& m : missed)
        if (!m.earned) ShowUnearnedBadge(m.badge, m.bonus, _ui.unearnedBadgeAlpha);

    // Starts a chain in which each step invokes the next. If all bonuses pay, kill pops at 0.5 s,
    // loot at 1.0, time at 1.5 and VIP at 2.0.
    Invoke("ShowRewardKill", 0.5f);

    if (RunRewards::ShowsExitHint(Data::Player()) && _ui.exitHighLight) {
        Image* hint = _ui.exitHighLight.get();
        // Growth and fade share duration, easing, loops and delay, which keeps them in phase as
        // one pulse. The image is activated only when the fade starts, after the delay.
        Tween::Scale(hint->transform(), 4.0f, 1)->From(1.0f)->SetEase(Ease::OutCubic)->SetLoops(-1)->SetDelay(0.5f);
        Tween::ToAlpha(hint, [hint] { return hint->color; }, [hint](Color c) { hint->color = c; }, 0, 1)
            ->From(1.0f)
            ->SetEase(Ease::OutCubic)
            ->SetLoops(-1)
            ->SetDelay(0.5f)
            ->OnStart([hint] { hint->gameObject()->SetActive(true); });
    }
}

void GameController::ShowRewardKill() {
    if (killBonus > 0) ShowRewardBadge(_ui.rewardBadgeKill.get());
    // A bonus of 0 passes on with no wait, so a skipped badge leaves no gap in the sequence.
    Invoke("ShowRewardLoot", killBonus > 0 ? 0.5f : 0);
}

void GameController::ShowRewardLoot() {
    if (lootBonus > 0) ShowRewardBadge(_ui.rewardBadgeLoot.get());
    Invoke("ShowRewardTime", lootBonus > 0 ? 0.5f : 0);
}

void GameController::ShowRewardTime() {
    if (timeBonus > 0) ShowRewardBadge(_ui.rewardBadgeTime.get());
    Invoke("ShowRewardVIP", timeBonus > 0 ? 0.5f : 0);
}

void GameController::ShowRewardVIP() {
    if (vipBonus > 0) ShowRewardBadge(_ui.rewardBadgeVip.get());
}

void GameController::ShowRewardBadge(GameObject* badge) {
    AudioBox::Play("ui/reward_badge");
    if (!badge) return;
    // Brings the badge to full opacity, whatever alpha the scene gave it.
    if (auto* group = badge->GetComponent<ui::CanvasGroup>()) group->SetAlpha(1);
    if (Transform* pop = FirstChild(badge->transform()))
        Tween::Scale(pop, 1.0f, 0.3f)->From(2.0f)->SetEase(Ease::OutBack);
    // The whole card gives a slight bump from 0.95 along with the badge, which drops from double
    // size.
    if (Transform* card = FirstChild(finish.get())) Tween::Scale(card, 1.0f, 0.3f)->From(0.95f)->SetEase(Ease::OutBack);
}

void GameController::UpdateRewardGText() {
    AudioBox::Play("ui/coin_long");
    Ref<Text> total = _ui.rewardTotal;
    // Two counters feed one text: the first only stores its value here, the second writes the line
    // with both. The number is shared because the callbacks run on after this function has
    // returned.
    auto reward = std::make_shared<int>(0);
    Tween::Count(total.get(), 0, totalRewardG, 2, [reward](int v) { *reward = v; })->SetEase(Ease::OutQuint);
    Tween::Count(total.get(), 0, totalBonusG, 2, [total, reward](int v) {
        if (total) total->text = RunRewards::TotalLine(*reward, v);
    })->SetEase(Ease::OutQuint);
}

// ---------------------------------------------------------------- game over

std::string GameController::GameOverReasonKey(const std::string& end, bool deadLine) {
    // The dead-line flag matters only when health ended the run: running dry behind the line still
    // reads as fuel. A plain health loss, an empty reason or an unknown one falls through to the
    // wrecked text.
    if (end == "fuel") return "GameOver/Reason/Fuel";
    if (end == "fell" || end == "band") return "GameOver/Reason/OffRoad";
    if (end == "health" && deadLine) return "GameOver/Reason/DeadLine";
    return "GameOver/Reason/Wrecked";
}

void GameController::GameOver() {
    if (isGameover || isFinished) return;
    // SaveChallenge() reads this flag to clear the running challenge, so it must be set before
    // that call.
    isGameover = true;
    DeactiveSkill();
    if (contoller) contoller->SetActive(false);
    if (_ui.gameOverReason)
        if (auto* reason = _ui.gameOverReason->GetComponent<ui::LocalizedText>())
            reason->SetKey(GameOverReasonKey(gameOverReason_, caughtByDeadLine_));
    OpenPanel(gameOver.get(), 0.0f);
    AudioBox::Play("ui/fail/first");
    Log::Info("Game over on {} ({}) after {:.1f} s", profile_ ? profile_->name : "",
              gameOverReason_.empty() ? "ended" : gameOverReason_, timeCount);
    if (!profile_) return;

    totalRewardG = RunRewards::ForGameOver(*profile_, RunCounters(lootPackTotal));
    if (Transform* card = FirstChild(gameOver.get())) {
        // Amount and text are captured by value, since the callback runs about a second later,
        // once the card starts to grow.
        const int reward = totalRewardG;
        Ref<Text> text = _ui.gameOverRewardTotal;
        Tween::Scale(card, 1.0f, 0.3f)->From(0.0f)->SetEase(Ease::OutBack)->SetDelay(1)->OnStart([reward, text] {
            // nothing earned: the text keeps what the scene wrote
            if (reward <= 0) return;
            AudioBox::Play("ui/coin_long");
            Tween::Count(text.get(), 0, reward, 2, [text](int v) {
                if (text) text->text = RunRewards::GameOverLine(v);
            })->SetEase(Ease::OutQuint);
        });
    }
    if (challenge.enable) SaveChallenge();
    PlayerData& player = Data::Player();
    // Paid at once, not when the counter ends, so leaving during the animation costs nothing. For
    // a challenge SaveChallenge() has already saved without this pay, so the save below must stay
    // after it.
    RunRewards::Pay(player, totalRewardG);
    player.Save();
}

} // namespace game
