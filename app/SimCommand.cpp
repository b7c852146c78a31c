// deadline sim: plays stages headless with the bot and reports each run.

#include "app/Campaign.h"
#include "app/Commands.h"
#include "app/ScratchRecord.h"
#include "app/Sim.h"

#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>

namespace deadline::app {

namespace {

// Filled by the option parser, with the initial values here serving as the command's defaults.
// When several modes are asked for, campaign comes before challenge, and challenge before plain
// stage runs.
struct SimOptions {
    std::string stage = "1.1";
    std::string vehicle;
    int level = 0;
    // When not empty, this list replaces `level` altogether.
    std::vector<int> levels;
    uint64_t seed = 1;
    int runs = 1;
    bool json = false;
    bool noCoast = false, ignorePacks = false;
    bool challenge = false;
    int laps = 0;
    bool campaign = false;
    std::string policy = "balanced";
    int maxAttempts = 3;
};

// Returns 0 when there is at least one lap and every lap started. A game over is the usual way for
// a challenge to end and does not make the status 1: two finished laps followed by a game over
// still give 0.
int Challenge(const SimOptions& o) {
    // Plays all laps before anything is printed, so the text lines too appear only once the
    // challenge is over.
    std::vector<ChallengeLap> laps = PlayChallenge({.vehicle = o.vehicle, .seed = o.seed, .laps = o.laps});
    nlohmann::json out = nlohmann::json::array();
    bool ended = !laps.empty();
    for (const ChallengeLap& l : laps) {
        const auto& c = l.log;
        // Used by the text report alone; the JSON carries the two flags `posted` and `accepted`
        // instead.
        const std::string post = !l.posted ? "not posted" : l.accepted ? "accepted" : "no answer";
        ended = ended && l.run.started;
        if (o.json) {
            // The log is parsed back from its own JSON text so that it nests as an object instead
            // of appearing as a quoted string. A lap that posted nothing shows the log's default
            // values.
            out.push_back({{"lap", l.index},
                           {"profile", l.profile},
                           {"lapNumber", l.lapNumber},
                           {"started", l.run.started},
                           {"error", l.run.error},
                           {"finished", l.run.finished},
                           {"gameOver", l.run.gameOver},
                           {"reason", l.run.reason},
                           {"time", l.run.time},
                           {"distance", l.run.distance},
                           {"log", nlohmann::json::parse(c.ToJson())},
                           {"posted", l.posted},
                           {"accepted", l.accepted}});
        } else if (!l.run.started) {
            fmt::print("lap {} profile={} not started: {}\n", l.index, l.profile, l.run.error);
        } else {
            fmt::print("lap {} profile={} lapNumber={} {} time={:.1f}s distance={:.1f}m | totals: meter={:.1f} "
                       "time={:.1f}s kill={} loot={} pass={} next={} health={:.0f} fuel={:.0f} ammo={:.0f} | post {}\n",
                       l.index, l.profile, l.lapNumber,
                       l.run.finished ? "finished" : l.run.gameOver ? "game over (" + l.run.reason + ")" : "not ended",
                       l.run.time, l.run.distance, c.totalMeter, c.totalTime, c.totalKill, c.totalLoot, c.totalPass,
                       c.currentGameProfile, c.health, c.fuel, c.ammo, post);
        }
    }
    if (o.json) fmt::print("{}\n", nlohmann::json{{"laps", out}}.dump(2));
    return ended ? 0 : 1;
}

// The order has to match packsPlaced and packsCollected in SimResult, and also the indices 0 to 3
// passed to PacksText in the text report.
const char* const kPackKinds[] = {"repair", "fuel", "ammo", "loot"};

// Counts of {3, 1, 2, 0} become repair 3, fuel 1, ammo 2 and loot 0. The library sorts object
// keys, so the printed order differs from the array's and readers should go by key.
nlohmann::json PacksJson(const std::array<int, 4>& counts) {
    nlohmann::json j = nlohmann::json::object();
    for (size_t i = 0; i < counts.size(); ++i) j[kPackKinds[i]] = counts[i];
    return j;
}

// Placed comes first, then collected: 5 fuel packs laid and 2 picked up read "5/2". `kind` must be
// below 4, as the arrays are indexed without a check.
std::string PacksText(const SimResult& r, size_t kind) {
    return fmt::format("{}/{}", r.packsPlaced[kind], r.packsCollected[kind]);
}

// mkdtemp creates the folder and writes its unique name over the six X's in place, which is why
// the string must be modifiable. An empty result means failure, and the caller has to test for it.
std::string TempDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "deadline-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Settles the data folder first, as the runs load their record from it, and then branches into one
// of the three modes. The status is 2 for an unknown policy or a vehicle that cannot be set up,
// and 1 when the temporary folder cannot be made or a run does not end; campaign and challenge
// return their own status.
int Sim(const SimOptions& o) {
    ApplyGlobalOptions();
    std::string temp;
    // A data folder named in the global options is used as it stands and `temp` stays empty. The
    // later clean-ups test `temp`, so they delete only a folder made here and never the user's
    // own.
    if (Options().dataDir.empty()) {
        temp = TempDataFolder();
        if (temp.empty()) {
            fmt::print(stderr, "deadline sim: cannot make a temporary data folder\n");
            return 1;
        }
        engine::Application::SetPersistentDataPath(temp);
    }
    if (o.campaign) {
        // a campaign always starts from a fresh record of its own
        auto policy = PolicyFromName(o.policy);
        // The name is checked in this mode only; in the other modes the policy is not looked at.
        if (!policy) {
            fmt::print(stderr, "deadline sim: no policy \"{}\"; the policies are: balanced, speed first, save for the next vehicle\n", o.policy);
            return 2;
        }
        // The seed, policy, attempt limit and driving style are all that reach the campaign;
        // stage, vehicle, levels and run count play no part in it. The two flags are negative, so
        // with neither given the bot both coasts and seeks packs.
        int status = CampaignCommand({.seed = o.seed, .policy = *policy, .maxAttempts = o.maxAttempts,
                                      .style = {.coast = !o.noCoast, .seekPacks = !o.ignorePacks}},
                                     o.json);
        if (!temp.empty()) {
            // With an error code remove_all reports trouble through it instead of throwing, so a
            // folder that cannot be deleted leaves the status of the campaign as it was.
            std::error_code ec;
            std::filesystem::remove_all(temp, ec);
        }
        return status;
    }
    if (!o.vehicle.empty()) {
        // a vehicle named here is played on a scratch copy: the saved record never changes
        std::string why;
        // This has to come before any run, since it switches the process to the scratch folder the
        // runs then load from. A short list is enough: levels 4,3 mean armour 4, fuel 3 and 0 for
        // the rest.
        if (!(o.levels.empty() ? UseScratchRecord(o.vehicle, o.level, &why)
                               : UseScratchRecord(o.vehicle, o.levels, &why))) {
            fmt::print(stderr, "deadline sim: {}\n", why);
            return 2;
        }
    }
    // Placed after the scratch step, so a challenge with a named vehicle is played on the copy as
    // well.
    if (o.challenge) {
        int status = Challenge(o);
        if (!temp.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(temp, ec);
        }
        return status;
    }
    bool allEnded = true;
    // Sum of the game seconds of all runs, including the moments played after each one ended.
    double simulated = 0;
    auto wall0 = std::chrono::steady_clock::now();
    nlohmann::json runs = nlohmann::json::array();
    // The record is not reset between runs, so what one run changes in it is there for the next.
    // Seeds 1, 2 and 3 played in one call can therefore start from different money than the same
    // seeds played in separate calls.
    for (int i = 0; i < o.runs; ++i) {
        SimResult r = PlayStage({.stage = o.stage,
                                 .vehicle = o.vehicle,
                                 .seed = o.seed + static_cast<uint64_t>(i),
                                 .style = {.coast = !o.noCoast, .seekPacks = !o.ignorePacks}});
        simulated += r.simulated;
        // A game over counts as an end just like a finish. Only a run that did not start, or that
        // used up its time bound, turns this false.
        allEnded = allEnded && r.ended();
        if (o.json) {
            // A run that did not start gets an entry too, with its error and mostly default
            // figures, so the array has one element per run in seed order.
            runs.push_back({{"stage", r.stage},       {"seed", r.seed},         {"started", r.started},
                            {"error", r.error},       {"finished", r.finished}, {"gameOver", r.gameOver},
                            {"reason", r.reason},     {"time", r.time},         {"distance", r.distance},
                            {"piecesLaid", r.piecesLaid}, {"moneyBefore", r.moneyBefore},
                            {"moneyAfter", r.moneyAfter}, {"timeBound", r.timeBound},
                            {"totalRewardG", r.totalRewardG}, {"killBonus", r.killBonus},
                            {"lootBonus", r.lootBonus}, {"timeBonus", r.timeBonus}, {"vipBonus", r.vipBonus},
                            {"totalBonusG", r.totalBonusG}, {"badges", r.badges}, {"deadLineZ", r.deadLineZ},
                            {"resetUsed", r.resets > 0}, {"resets", r.resets},
                            {"zombiesSpawned", r.zombiesSpawned}, {"kills", r.kills},
                            {"skillUses", r.skillUses}, {"skillKills", r.skillKills},
                            {"damage", {{"attack", r.damageAttack}, {"crash", r.damageCrash},
                                        {"deadLine", r.damageDeadLine}}},
                            {"zombieClung", r.zombieClung},
                            {"packsPlaced", PacksJson(r.packsPlaced)}, {"packsCollected", PacksJson(r.packsCollected)},
                            {"lootG", r.lootG}, {"fuelEnd", r.fuelEnd}, {"fuelLowest", r.fuelLowest},
                            {"shotsFired", r.shotsFired}, {"hits", r.shotHits}, {"ammoUsed", r.ammoUsed},
                            {"boss", {{"deployed", r.bossDeployed}, {"killed", r.bossKilled},
                                      {"reward", r.bossReward}, {"damage", r.damageBoss}}},
                            {"hazards", {{"bombs", r.bombs}, {"bombDamage", r.damageBomb}, {"mines", r.mines},
                                         {"mineDamage", r.damageMine}, {"vomits", r.vomits},
                                         {"vomitDamage", r.damageVomit}}}});
        } else if (!r.started) {
            fmt::print("stage={} seed={} not started: {}\n", r.stage, r.seed, r.error);
        } else {
            // The note about the time bound is added only when the run did not end; an empty
            // reason prints as "-" so that the field is never blank.
            fmt::print("stage={} seed={} finished={} gameOver={} reason={} time={:.1f}s distance={:.1f}m pieces={} "
                       "money={}->{}{}\n",
                       r.stage, r.seed, r.finished, r.gameOver, r.reason.empty() ? "-" : r.reason, r.time, r.distance,
                       r.piecesLaid, r.moneyBefore, r.moneyAfter,
                       r.ended() ? "" : fmt::format(" (not ended within {:.0f} s)", r.timeBound));
            std::string badges;
            // The comma goes before every badge but the first: "kill" and "loot" become
            // "kill,loot".
            for (const std::string& b : r.badges) badges += (badges.empty() ? "" : ",") + b;
            fmt::print("  totalRewardG={} killBonus={} lootBonus={} timeBonus={} vipBonus={} totalBonusG={} "
                       "badges={} deadLine={:.1f}m reset={}\n",
                       r.totalRewardG, r.killBonus, r.lootBonus, r.timeBonus, r.vipBonus, r.totalBonusG,
                       badges.empty() ? "-" : badges, r.deadLineZ, r.resets > 0 ? fmt::format("used {}x", r.resets) : "no");
            fmt::print("  zombies={} kills={} damage: attack={:.0f} crash={:.0f} deadLine={:.0f} clung={}\n",
                       r.zombiesSpawned, r.kills, r.damageAttack, r.damageCrash, r.damageDeadLine,
                       r.zombieClung ? "yes" : "no");
            fmt::print("  packs placed/collected: repair={} fuel={} ammo={} loot={} lootG={} fuel end={:.1f} lowest={:.1f}\n",
                       PacksText(r, 0), PacksText(r, 1), PacksText(r, 2), PacksText(r, 3), r.lootG, r.fuelEnd,
                       r.fuelLowest);
            fmt::print("  shotsFired={} hits={} ammoUsed={:.0f} skillUses={} skillKills={}\n", r.shotsFired, r.shotHits,
                       r.ammoUsed, r.skillUses, r.skillKills);
            fmt::print("  boss: deployed={} killed={} reward={} damage={:.0f}; bombs={} ({:.0f}) mines={} ({:.0f}) "
                       "vomit={} ({:.0f})\n",
                       r.bossDeployed ? "yes" : "no", r.bossKilled ? "yes" : "no", r.bossReward, r.damageBoss, r.bombs,
                       r.damageBomb, r.mines, r.damageMine, r.vomits, r.damageVomit);
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    // Game seconds per wall second: 300 s simulated in 2 s give 150x. The wall time also covers
    // setting up each runtime and printing, and a measured time of 0 gives a ratio of 0 instead of
    // a division by zero.
    double ratio = wall > 0 ? simulated / wall : 0;
    // JSON is written once, after the last run, so that the output is a single document; the text
    // report prints each run as it ends and adds just the summary here.
    if (o.json)
        fmt::print("{}\n", nlohmann::json{{"runs", runs}, {"simulatedSeconds", simulated}, {"wallSeconds", wall},
                                          {"ratio", ratio}}
                               .dump(2));
    else
        fmt::print("simulated {:.1f} s in {:.2f} s of wall time: {:.0f}x real time\n", simulated, wall, ratio);
    if (!temp.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temp, ec);
    }
    // One run that did not end is enough for status 1, whatever the others did.
    return allEnded ? 0 : 1;
}

Command sim{"sim", "Play stages headless with the bot driver and report each run", [](CLI::App& sub) {
    // Static because the parser keeps references to these fields and fills them after this
    // function has returned. That is also why the callback below can use `o` without capturing it.
    static SimOptions o;
    sub.add_option("--stage", o.stage, "Stage to play")->capture_default_str();
    sub.add_option("--vehicle", o.vehicle,
                   "Vehicle to drive (default: the record's), owned or not, on a scratch copy of the record");
    // The parser refuses values outside 0 to 10; the clamp to the vehicle's own maxima comes
    // later, when the scratch record is made.
    sub.add_option("--level", o.level, "With --vehicle: every attribute at this level (clamped to the vehicle's)")
        ->check(CLI::Range(0, 10))
        ->capture_default_str();
    // The comma delimiter lets one argument carry the whole list. One to six values are taken,
    // each checked against 0 to 10 by itself.
    sub.add_option("--levels", o.levels,
                   "With --vehicle, in place of --level: the level of each attribute, armour, fuel, weapon, speed, "
                   "terrain, loot, as in --levels 4,3,3,4,0,0 (clamped to the vehicle's; missing ones 0)")
        ->delimiter(',')
        ->expected(1, 6)
        ->check(CLI::Range(0, 10));
    sub.add_option("--seed", o.seed, "Seed of the first run; run i uses seed + i")->capture_default_str();
    // At least one run is required. With none, the loop would be skipped and the command would
    // report success without having played.
    sub.add_option("--runs", o.runs, "Number of runs")->check(CLI::PositiveNumber)->capture_default_str();
    sub.add_flag("--json", o.json, "Print the runs as JSON");
    sub.add_flag("--no-coast", o.noCoast, "The bot keeps the throttle full at top speed, as an impatient player does");
    sub.add_flag("--ignore-packs", o.ignorePacks, "The bot keeps to the centre line instead of steering for packs, and steers clear of fuel packs in its way");
    sub.add_flag("--challenge", o.challenge,
                 "Play a new challenge lap after lap, posting each lap's log to the endpoint, until game over or --laps");
    // 0 has to pass the check here, unlike for --runs, because it stands for no limit.
    sub.add_option("--laps", o.laps, "With --challenge: laps to play at most (0: until game over)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    sub.add_flag("--campaign", o.campaign,
                 "Play the whole campaign from a fresh record (the saved one is never touched): stage after stage, "
                 "spending the pay in the showroom between runs, a lost stage tried again");
    // Any text is accepted by the parser; Sim looks the name up and returns 2 when there is no
    // such policy.
    sub.add_option("--policy", o.policy,
                   "With --campaign: how the money is spent: \"balanced\" (the lowest of speed, armour, weapon and "
                   "fuel first), \"speed first\", \"save for the next vehicle\"")
        ->capture_default_str();
    sub.add_option("--max-attempts", o.maxAttempts, "With --campaign: runs of one stage at most before it counts as stalled")
        ->check(CLI::Range(1, 99))
        ->capture_default_str();
    // Options this subcommand does not know are passed up to the parent, so global options may
    // also be written after "sim".
    sub.fallthrough();
    // Runs once parsing has filled `o`; the status is stored rather than returned, as the callback
    // has no return value.
    sub.callback([] { ExitStatus() = Sim(o); });
}};

} // namespace

} // namespace deadline::app
