/*
 * Plays the campaign headless from a fresh record and reports it as text or JSON. PlayCampaign
 * loops over attempts: a pass opens the world menu, takes badge rewards, finds the open stage,
 * lets Spend shop according to the policy, then loads the game scene with a Bot at the controls.
 * Outcomes gather in one CampaignResult, whose last stage takes the attempts until that stage is
 * finished or stalls. Money and vehicles live in the shared game::Data::Player(), so a pass shops
 * with what the last run earned. CampaignCommand prints the result and derives the exit code.
 */
#include "app/Campaign.h"

#include "app/ScratchRecord.h"
#include "content/Content.h"

#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/Vehicle.h"
#include "game/world/StageButton.h"
#include "game/world/WorldController.h"

#include "engine/core/Engine.h"
#include "engine/ui/UI.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>

namespace deadline::app {

using namespace engine;
using game::PlayerData;
using game::StageButton;
using game::Vehicle;
using game::VehicleAttributeType;
using game::WorldController;

namespace {

const float kFrame = 1.0f / 60.0f;

/// the attributes a run depends on, in the order a tie between them is broken
constexpr std::array kKeepGoing = {VehicleAttributeType::Speed, VehicleAttributeType::Armor,
                                   VehicleAttributeType::Weapon, VehicleAttributeType::Fuel};
/// what only pays or helps off the road, raised once the others are at their top
constexpr std::array kExtras = {VehicleAttributeType::Loot, VehicleAttributeType::Terrain};

// Runs the live scene for the nearest whole number of frames: 0.6 s gives 36, 1.5 s gives 90. What
// is added to `simulated` is the frames' own time, not the seconds asked for, so the total stays
// true when the two differ.
void Frames(Runtime& rt, float seconds, double& simulated) {
    const int n = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < n; ++i) {
        Input::BeginFrame();
        rt.Frame(kFrame);
    }
    simulated += n * static_cast<double>(kFrame);
}

// An attribute missing from the list reads as level 0, so one without a top in maxAttributeList
// counts as having nothing left to raise.
int LevelOf(const std::vector<game::VehicleAttributeValue>& list, VehicleAttributeType t) {
    for (const auto& a : list)
        if (a.type == t) return a.value;
    return 0;
}

// The pointer leads into the live record, not to a copy, so the callers use it at once and ask
// again after a purchase.
PlayerData::VehicleData* Owned(const std::string& name) {
    for (PlayerData::VehicleData& v : game::Data::Player().vehicleList)
        if (v.name == name) return &v;
    return nullptr;
}

std::string NameOf(const Vehicle* v) { return v ? v->gameObject()->name : std::string(); }

/// every stage button of the stage map, pages and entries in order
std::vector<StageButton*> StageButtons(const WorldController& w) {
    std::vector<StageButton*> out;
    for (ui::RectTransform* page : w.MapPages()) {
        // A page without a "List" child, or an entry without a stage button, is passed over rather
        // than ending the search.
        Transform* list = page ? page->transform()->Find("List") : nullptr;
        for (int i = 0; list && i < list->childCount(); ++i) {
            Transform* b = list->GetChild(i)->Find("StageButton");
            if (StageButton* s = b ? b->GetComponent<StageButton>() : nullptr) out.push_back(s);
        }
    }
    return out;
}

/// The showroom's own buttons, pressed for the player: every purchase goes through
/// WorldController's operations, which charge and record it.
class Shop {
public:
    Shop(WorldController& w, std::vector<std::string>& bought) : w_(w), bought_(bought) {}

    /// the cheapest vehicle of the showroom not owned yet; null when every one is
    Vehicle* NextVehicle() const {
        // No prices are compared: the first unowned entry is the cheapest because the showroom
        // lists its vehicles by rising price. BestOwned leans on the same order and takes the last
        // owned entry, so reordering the list would change both answers.
        for (const auto& v : w_.vehicles)
            if (v && !Owned(NameOf(v.get()))) return v.get();
        return nullptr;
    }
    /// the dearest vehicle owned: the one a player drives
    Vehicle* BestOwned() const {
        Vehicle* best = nullptr;
        for (const auto& v : w_.vehicles)
            if (v && Owned(NameOf(v.get()))) best = v.get();
        return best;
    }

    bool Unlock(Vehicle* v) {
        if (!v || game::Data::Player().money < v->unlockCost) return false;
        const std::string name = NameOf(v);
        // UnlockVehicle is given no vehicle and works on the one on show, so `v` has to be
        // selected first. Whether it worked is read from the player's record afterwards, and the
        // purchase is logged after that check.
        w_.SelectVehicle(name, false);
        w_.UnlockVehicle();
        if (!Owned(name)) return false;
        bought_.push_back(fmt::format("{} unlocked ({} G)", name, v->unlockCost));
        return true;
    }

    /// whether the balance buys `v` and raises it to the levels of the vehicle on show (as far
    /// as its own tops allow) at once, at the showroom's prices
    bool CanMatch(const Vehicle& v) const {
        if (!w_.vehicleData) return false;
        int64_t total = v.unlockCost;
        for (VehicleAttributeType t : kKeepGoing) {
            // With the shown vehicle at level 5, a top of 4 on `v` and a start at 1, the wanted
            // level is 4, and the prices asked at levels 1, 2 and 3 are added to the unlock cost.
            const int want = std::min(LevelOf(w_.vehicleData->attributeList, t), LevelOf(v.maxAttributeList, t));
            for (int l = LevelOf(v.nowAttributeList, t); l < want; ++l) total += v.UpgradePrice(l);
        }
        return game::Data::Player().money >= total;
    }

    /// shows the vehicle to drive; false when none is owned
    bool Drive() {
        Vehicle* v = BestOwned();
        if (!v) return false;
        w_.SelectVehicle(NameOf(v), false);
        // Selecting is not taken as proof: the vehicle must really be on show and have its data
        // loaded, since the upgrade methods read the levels from there.
        return w_.ShownVehicle() == v && w_.vehicleData;
    }

    /// one level of `t` on the vehicle on show; false when at its top or unaffordable
    bool Raise(VehicleAttributeType t) {
        Vehicle* v = w_.ShownVehicle();
        Transform* row = Row(t);
        if (!v || !w_.vehicleData || !row || !Below(t)) return false;
        // The price is taken before the upgrade, while it still belongs to the level being left;
        // afterwards it would be that of the next step.
        const int64_t price = WorldController::UpgradeCost(*v, t);
        if (game::Data::Player().money < price) return false;
        const int before = LevelOf(w_.vehicleData->attributeList, t);
        w_.Upgrade(row);
        const int after = LevelOf(w_.vehicleData->attributeList, t);
        // Anything but a rise of exactly one level counts as a failure. The loops in Balanced and
        // Spend end on false, so a press without effect cannot keep them going.
        if (after != before + 1) return false;
        bought_.push_back(fmt::format("{} {} {} ({} G)", NameOf(v), game::VehicleAttributeName(t), after, price));
        return true;
    }

    /// the attribute of the vehicle on show below its top
    bool Below(VehicleAttributeType t) const {
        Vehicle* v = w_.ShownVehicle();
        return v && w_.vehicleData && LevelOf(w_.vehicleData->attributeList, t) < LevelOf(v->maxAttributeList, t);
    }

    /// the lowest attribute of `group` below its top, the first on a tie
    template <size_t N>
    std::optional<VehicleAttributeType> Lowest(const std::array<VehicleAttributeType, N>& group) const {
        // The strict comparison keeps the earlier attribute on a tie: with Speed 3, Armor 2,
        // Weapon 2 and Fuel 4, Armor is chosen. An empty result means the whole group is at its
        // top, which Spend takes as the sign that a new vehicle may be worth buying.
        std::optional<VehicleAttributeType> best;
        int bestLevel = 0;
        for (VehicleAttributeType t : group) {
            if (!Below(t)) continue;
            const int level = LevelOf(w_.vehicleData->attributeList, t);
            if (!best || level < bestLevel) best = t, bestLevel = level;
        }
        return best;
    }

    /// raises the lowest useful attribute while the balance pays for it; loot and terrain
    /// only with `extras`
    void Balanced(bool speedFirst, bool extras) {
        // The choice is made afresh after every level, so the attributes rise side by side. The
        // first level that cannot be bought ends the shopping, even if another attribute would
        // cost less; the money is kept for the next visit. The guard bounds the loop at 200 levels
        // per call.
        for (int guard = 0; guard < 200; ++guard) {
            std::optional<VehicleAttributeType> t;
            if (speedFirst && Below(VehicleAttributeType::Speed)) t = VehicleAttributeType::Speed;
            if (!t) t = Lowest(kKeepGoing);
            if (!t && extras) t = Lowest(kExtras);
            if (!t || !Raise(*t)) return;
        }
    }

private:
    // Rows are found by the attribute's name, so the showroom's row objects must carry the same
    // names. A missing row makes Raise return false.
    Transform* Row(VehicleAttributeType t) const {
        ui::RectTransform* list = w_.vechielsScene.attributeList.get();
        return list ? list->transform()->Find(game::VehicleAttributeName(t)) : nullptr;
    }

    WorldController& w_;
    std::vector<std::string>& bought_;
};

// The vehicle to drive is put on show first because prices, levels and upgrades all refer to the
// one shown. With no vehicle owned nothing is bought.
void Spend(WorldController& w, SpendPolicy policy, bool lostLast, std::vector<std::string>& bought) {
    Shop shop(w, bought);
    if (!shop.Drive()) return;
    Vehicle* next = shop.NextVehicle();
    switch (policy) {
    case SpendPolicy::Balanced:
    case SpendPolicy::SpeedFirst:
        // a new vehicle starts near the bottom again: worth it once this one has nothing left to
        // give, and only when the balance also brings it up to this one's levels at once
        if (next && !shop.Lowest(kKeepGoing) && shop.CanMatch(*next)) {
            // A copy is needed here: once the new vehicle is on show, w.vehicleData describes that
            // one, and the levels to catch up with would be lost.
            const auto levels = w.vehicleData->attributeList;
            if (shop.Unlock(next) && shop.Drive())
                for (VehicleAttributeType t : kKeepGoing)
                    while (LevelOf(w.vehicleData->attributeList, t) < LevelOf(levels, t) && shop.Raise(t)) {}
        }
        // NextVehicle is asked again instead of reusing `next`, so buying the last vehicle just
        // above already opens loot and terrain in this same visit.
        shop.Balanced(policy == SpendPolicy::SpeedFirst, !shop.NextVehicle());
        break;
    case SpendPolicy::SaveForNextVehicle:
        if (next && shop.Unlock(next)) shop.Drive();
        // Under this policy upgrades wait while there is a vehicle to save for. A lost run lifts
        // that, so the retry starts with a stronger vehicle rather than the same one.
        if (!shop.NextVehicle() || lostLast) shop.Balanced(false, !shop.NextVehicle());
        break;
    }
}

/// a seed of its own for every run, readable back: campaign seed, stage, attempt
uint64_t RunSeed(uint64_t seed, size_t stage, int attempt) {
    // Seed 7, stage index 2 and attempt 3 give 70303. The parts stay readable, and the seeds
    // distinct, while stage numbers and attempts have at most two digits.
    return seed * 10000 + (static_cast<uint64_t>(stage) + 1) * 100 + static_cast<uint64_t>(attempt);
}

// Null stands for both a scene that did not load and a menu without a controller; the caller
// treats them alike.
WorldController* OpenWorld(Runtime& rt, double& simulated) {
    game::SceneLoader::flag = "Campaign";
    if (!SceneManager::LoadSceneNow("World")) return nullptr;
    // the menu builds its map and showroom in its first frames
    Frames(rt, 0.6f, simulated);
    return WorldController::Instance;
}

/// presses every badge reward bubble the stage map offers and waits for the coins to land
void TakeBadgeRewards(Runtime& rt, WorldController& w, CampaignResult& result) {
    // All bubbles are pressed before the wait, so one stretch of 1.5 s serves them all. The amount
    // is noted at the press, but recorded later, and just for those whose map entry then says the
    // reward is done.
    std::vector<std::pair<StageButton*, int>> taken;
    for (StageButton* s : StageButtons(w))
        if (s->CanTakeBadgeReward()) {
            s->TakeBadgeReward();
            taken.emplace_back(s, s->gameProfile->badgeReward);
        }
    if (taken.empty()) return;
    Frames(rt, 1.5f, result.simulated);
    for (auto& [s, amount] : taken) {
        const PlayerData::Map* m = s->map();
        if (!m || !m->badgeRewardDone) continue;
        // A reward may belong to a stage played earlier, so it is matched by name over the whole
        // result instead of going to the last stage.
        for (CampaignStage& st : result.stages)
            if (st.name == s->gameProfile->name) st.badgeReward = amount;
    }
}

} // namespace

// Dashes become spaces so a policy can be given as one word: "speed-first" matches "speed first".
// The rest must match exactly, including case; an unknown name gives an empty result.
std::optional<SpendPolicy> PolicyFromName(std::string name) {
    std::replace(name.begin(), name.end(), '-', ' ');
    for (SpendPolicy p : {SpendPolicy::Balanced, SpendPolicy::SpeedFirst, SpendPolicy::SaveForNextVehicle})
        if (name == PolicyName(p)) return p;
    return std::nullopt;
}

// These texts are both printed and read back by PolicyFromName, so changing one changes the
// accepted option as well.
const char* PolicyName(SpendPolicy p) {
    switch (p) {
    case SpendPolicy::Balanced: return "balanced";
    case SpendPolicy::SpeedFirst: return "speed first";
    case SpendPolicy::SaveForNextVehicle: return "save for the next vehicle";
    }
    return "";
}

// Makes a short form such as "S3 A2": the first letter of an attribute's name and its level, in
// the fixed order of kVehicleAttributeTypes, with 0 for one the list lacks.
std::string LevelsText(const std::vector<game::VehicleAttributeValue>& levels) {
    std::string out;
    for (VehicleAttributeType t : game::kVehicleAttributeTypes)
        out += fmt::format("{}{}{}", out.empty() ? "" : " ", game::VehicleAttributeName(t)[0], LevelOf(levels, t));
    return out;
}

CampaignResult PlayCampaign(const CampaignRun& run, const std::function<void(const CampaignStage&)>& afterStage) {
    CampaignResult result;
    std::string why;
    // This comes before anything touches the player's data, since the campaign spends and earns on
    // that record. On failure the reason is handed back and no stage is played.
    if (!UseFreshScratchRecord(&why)) {
        result.error = why;
        return result;
    }
    Application::SetHeadless(true);
    Runtime rt;
    Input::SetScreenSize({1280, 720});
    // Statics outlive a Runtime, so they are reset before the first scene loads; otherwise an
    // earlier campaign in the same process could leave its state behind.
    game::SceneLoader::ResetStatics();
    game::GameController::ResetStatics();
    content::RegisterAll();
    game::GameProfiles::EnsureLoaded();
    const std::vector<std::string>& order = game::GameProfiles::CampaignNames();

    bool lostLast = false;
    for (int guard = 0; guard < 10000; ++guard) {
        WorldController* w = OpenWorld(rt, result.simulated);
        if (!w) {
            result.error = "the world menu did not open";
            break;
        }
        // Rewards are taken before the finished check, because the last stage's reward is offered
        // on the map after its run. They also come before the balance is noted and spent, so the
        // coins count for this visit's shopping.
        TakeBadgeRewards(rt, *w, result);
        PlayerData& player = game::Data::Player();
        if (result.finished) break;

        // the next open stage: the one the last finish opened, its button enabled
        StageButton* next = nullptr;
        if (!player.newMapDone)
            for (StageButton* s : StageButtons(*w))
                if (!next && s->gameProfile && s->gameProfile->name == player.newMap) next = s;
        auto* button = next ? next->GetComponent<ui::Button>() : nullptr;
        if (!next || !button || !button->interactable) {
            // Reaching this point means the campaign can't go on, since a finished one has left
            // the loop above. The two messages tell a record with no open stage from a map whose
            // button is missing or disabled.
            result.error = player.newMapDone ? "no stage left open, yet the campaign's last stage was not finished"
                                             : "the stage map has no open button for \"" + player.newMap + "\"";
            break;
        }
        const game::GameProfile* profile = next->gameProfile;
        // A retry has the same name as the last entry and joins it, so moneyBefore stays the
        // balance before the stage's first attempt. The reference to the stage is taken after the
        // push, which may move the vector's elements.
        if (result.stages.empty() || result.stages.back().name != profile->name) {
            CampaignStage st;
            st.name = profile->name;
            st.moneyBefore = player.money;
            result.stages.push_back(std::move(st));
        }
        CampaignStage& stage = result.stages.back();
        const auto at = std::find(order.begin(), order.end(), profile->name);
        const size_t index = static_cast<size_t>(at - order.begin());

        CampaignAttempt attempt;
        attempt.moneyBefore = player.money;
        Spend(*w, run.policy, lostLast, attempt.bought);
        attempt.vehicle = player.vehicle;
        if (const PlayerData::VehicleData* v = Owned(player.vehicle)) attempt.levels = v->attributeList;
        // This attempt is not in the list yet, hence the plus one: the first run of a stage gets
        // attempt number 1.
        attempt.seed = RunSeed(run.seed, index, static_cast<int>(stage.attempts.size()) + 1);

        // the stage button's press: the profile handed over and the showroom car sent off
        next->GameStart();
        game::SceneLoader::flag.clear();
        // Seeding comes after the shopping and right before the load, so random numbers drawn in
        // the menu do not shift the run, while those drawn as the scene loads already follow the
        // seed.
        Random::InitState(attempt.seed);
        SimResult& r = attempt.run;
        r.stage = profile->name;
        r.seed = attempt.seed;
        r.timeBound = StageTimeBound(profile->length, profile->minKPH);
        // This balance is the one after shopping, unlike attempt.moneyBefore, so the gap to
        // moneyAfter is what the run itself brought in.
        r.moneyBefore = player.money;
        if (!SceneManager::LoadSceneNow("Game")) {
            result.error = "the game scene did not load";
            break;
        }
        Bot bot(run.style);
        // The hook refers to a bot that lives for this pass of the loop, so it must be removed
        // before the pass ends. Bot::Attach would add a hook without handing back its id.
        const int hook = rt.AddHook(Phase::FrameStart, [&bot] { bot.Step(); });
        PlayLoaded(rt, r);
        rt.RemoveHook(hook);
        result.simulated += r.simulated;
        r.moneyAfter = game::Data::Player().money;
        if (!r.started) {
            result.error = "stage \"" + profile->name + "\" did not start: " + r.error;
            // A run that did not start is still kept with its error, but adds nothing to the play
            // time.
            stage.attempts.push_back(std::move(attempt));
            break;
        }
        result.playTime += r.time;
        stage.moneyAfter = r.moneyAfter;
        lostLast = !r.finished;
        stage.finished = r.finished;
        stage.attempts.push_back(std::move(attempt));
        if (stage.finished && !profile->nextGameProfile) result.finished = true;
        // The attempt just played is already counted, so with maxAttempts at 1 the first loss
        // stalls the campaign.
        const bool stalled = !stage.finished && static_cast<int>(stage.attempts.size()) >= run.maxAttempts;
        if (stalled) result.stalledAt = stage.name;
        if (afterStage && (stage.finished || stalled)) afterStage(stage);
        // back on the stage map, where the last badge reward is taken
        if (stalled) break;
    }
    // Every way out of the loop passes here, so the record is saved after an error or a stall too.
    PlayerPrefs::Save();
    return result;
}

} // namespace deadline::app

namespace deadline::app {

namespace {

std::string Joined(const std::vector<std::string>& items, const char* none = "-") {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? none : out;
}

// Rounds to whole seconds before splitting, so 125.6 s reads 2:06 and the seconds part can't show
// 60. Minutes run on past the hour: 3725 s is 62:05.
std::string Minutes(double seconds) {
    const int s = static_cast<int>(seconds + 0.5);
    return fmt::format("{}:{:02d}", s / 60, s % 60);
}

nlohmann::json LevelsJson(const std::vector<game::VehicleAttributeValue>& levels) {
    nlohmann::json j = nlohmann::json::object();
    for (VehicleAttributeType t : game::kVehicleAttributeTypes) j[game::VehicleAttributeName(t)] = LevelOf(levels, t);
    return j;
}

// The two balances bracket the shopping: 900 in moneyBeforeShopping and 250 in moneyBefore mean
// 650 was spent. Slot 3 of the pack arrays is the one reported as loot, here and in PrintStage.
nlohmann::json AttemptJson(const CampaignAttempt& a) {
    const SimResult& r = a.run;
    return {{"seed", a.seed},
            {"bought", a.bought},
            {"vehicle", a.vehicle},
            {"levels", LevelsJson(a.levels)},
            {"moneyBeforeShopping", a.moneyBefore},
            {"moneyBefore", r.moneyBefore},
            {"moneyAfter", r.moneyAfter},
            {"finished", r.finished},
            {"gameOver", r.gameOver},
            {"reason", r.reason},
            {"time", r.time},
            {"distance", r.distance},
            {"kills", r.kills},
            {"zombies", r.zombiesSpawned},
            {"lootPacks", r.packsCollected[3]},
            {"lootPacksPlaced", r.packsPlaced[3]},
            {"lootG", r.lootG},
            {"totalRewardG", r.totalRewardG},
            {"totalBonusG", r.totalBonusG},
            {"badges", r.badges},
            {"boss", {{"deployed", r.bossDeployed}, {"killed", r.bossKilled}}},
            {"damage", {{"attack", r.damageAttack}, {"crash", r.damageCrash}, {"deadLine", r.damageDeadLine},
                        {"boss", r.damageBoss}, {"bomb", r.damageBomb}, {"mine", r.damageMine},
                        {"vomit", r.damageVomit}}}};
}

// Needs at least one attempt, which holds because PlayCampaign calls it after storing one. Time,
// kills, loot and badges on the first line are the last attempt's, while the money runs from
// before the stage's first shopping to after its last run.
void PrintStage(const CampaignStage& st) {
    const CampaignAttempt& last = st.attempts.back();
    const SimResult& r = last.run;
    std::vector<std::string> bought;
    for (const CampaignAttempt& a : st.attempts) bought.insert(bought.end(), a.bought.begin(), a.bought.end());
    float time = 0;
    for (const CampaignAttempt& a : st.attempts) time += a.run.time;
    fmt::print("stage {:<5} {} attempts={} time={:.1f}s{} kills={}/{} loot={}/{} badges={} money={}->{}{} "
               "vehicle={} {}\n",
               st.name, st.finished ? "finished" : "NOT finished", st.attempts.size(), r.time,
               st.attempts.size() > 1 ? fmt::format(" (all attempts {:.1f}s)", time) : "", r.kills, r.zombiesSpawned,
               r.packsCollected[3], r.packsPlaced[3], Joined(r.badges), st.moneyBefore, st.moneyAfter,
               st.badgeReward > 0 ? fmt::format(" badgeReward=+{}", st.badgeReward) : "", last.vehicle,
               LevelsText(last.levels));
    fmt::print("  bought: {}\n", Joined(bought, "nothing"));
    if (st.attempts.size() > 1)
        for (size_t i = 0; i < st.attempts.size(); ++i) {
            const CampaignAttempt& a = st.attempts[i];
            fmt::print("  attempt {} seed={} {} time={:.1f}s distance={:.0f}m kills={}/{} money={}->{} {} {}{}\n",
                       i + 1, a.seed,
                       a.run.finished ? "finished"
                                      : "game over (" + (a.run.reason.empty() ? std::string("not ended") : a.run.reason) + ")",
                       a.run.time, a.run.distance, a.run.kills, a.run.zombiesSpawned, a.run.moneyBefore,
                       a.run.moneyAfter, a.vehicle, LevelsText(a.levels),
                       a.bought.empty() ? "" : "; bought " + Joined(a.bought));
        }
}

} // namespace

int CampaignCommand(const CampaignRun& run, bool json) {
    const auto wall0 = std::chrono::steady_clock::now();
    // With JSON the callback is empty and PlayCampaign skips it, so no stage lines get mixed into
    // the output a program will parse.
    const CampaignResult c = PlayCampaign(run, json ? std::function<void(const CampaignStage&)>{} : PrintStage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    int runs = 0;
    // Counts stored attempts, so a run that failed to start is included here although its time is
    // not in playTime.
    for (const CampaignStage& st : c.stages) runs += static_cast<int>(st.attempts.size());
    if (json) {
        nlohmann::json stages = nlohmann::json::array();
        for (const CampaignStage& st : c.stages) {
            nlohmann::json attempts = nlohmann::json::array();
            for (const CampaignAttempt& a : st.attempts) attempts.push_back(AttemptJson(a));
            stages.push_back({{"stage", st.name},
                              {"finished", st.finished},
                              {"attempts", st.attempts.size()},
                              {"moneyBefore", st.moneyBefore},
                              {"moneyAfter", st.moneyAfter},
                              {"badgeReward", st.badgeReward},
                              {"runs", attempts}});
        }
        // "runs" has two meanings: at the top it is the number of attempts, inside a stage it is
        // the array of their details. The stages are written after the whole campaign, so
        // badgeReward can include a reward taken on the map after a stage's last run.
        fmt::print("{}\n", nlohmann::json{{"policy", PolicyName(run.policy)},
                                          {"seed", run.seed},
                                          {"maxAttempts", run.maxAttempts},
                                          {"finished", c.finished},
                                          {"stalledAt", c.stalledAt},
                                          {"error", c.error},
                                          {"stages", stages},
                                          {"runs", runs},
                                          {"playTime", c.playTime},
                                          {"money", game::Data::Player().money},
                                          {"simulatedSeconds", c.simulated},
                                          {"wallSeconds", wall}}
                               .dump(2));
    } else {
        if (!c.error.empty()) fmt::print("campaign not played through: {}\n", c.error);
        if (c.finished)
            fmt::print("campaign finished: {} stages in {} runs, {} of play, {} G left (policy {}, seed {})\n",
                       c.stages.size(), runs, Minutes(c.playTime), game::Data::Player().money, PolicyName(run.policy),
                       run.seed);
        else if (!c.stalledAt.empty())
            fmt::print("campaign stalled at stage {} after {} attempts: {} stages in {} runs, {} of play (policy {}, "
                       "seed {})\n",
                       c.stalledAt, run.maxAttempts, c.stages.size(), runs, Minutes(c.playTime), PolicyName(run.policy),
                       run.seed);
        // The simulated time covers the menu frames as well as play, so it exceeds the play time
        // printed above.
        fmt::print("simulated {:.1f} s in {:.2f} s of wall time: {:.0f}x real time\n", c.simulated, wall,
                   wall > 0 ? c.simulated / wall : 0);
    }
    // Both conditions count: if the last stage is finished but the world menu then fails to open,
    // `finished` is true and an error is set, and the exit code is 1.
    return c.finished && c.error.empty() ? 0 : 1;
}

} // namespace deadline::app
