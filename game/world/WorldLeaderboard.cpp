// The Challenge mode's leaderboard: the start buttons for the vehicle on show, the
// player's own best row, and the service's board of that vehicle with its sort tabs.
//
// Index:  formatting and sorting  ·  panel state  ·  the request  ·  rows  ·  vehicles

#include "game/world/WorldController.h"

#include "game/online/Api.h"
#include "game/online/LeaderboardAnswer.h"

#include "engine/render/Textures.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

namespace {

constexpr const char* kSortKey = "LeaderboardSorting";

// A null root, a missing path and a missing component all end in null, so callers test one pointer
// and a row that lacks a cell simply goes without it.
template <class T>
T* Child(GameObject* root, const char* path) {
    if (!root) return nullptr;
    Transform* t = root->transform()->Find(path);
    return t ? t->GetComponent<T>() : nullptr;
}

// Compares with the object's own flag, so SetActive is called on a real change only, and a null
// object is passed over.
void Show(GameObject* g, bool on) {
    if (g && g->activeSelf() != on) g->SetActive(on);
}
void Show(Component* c, bool on) {
    if (c) Show(c->gameObject(), on);
}

// Looks the name up from the parent, which is how the Loading sign beside the row container and
// AskNew beside the new button are reached without fields of their own.
GameObject* Sibling(GameObject* of, const char* name) {
    if (!of || !of->transform()->parent()) return nullptr;
    Transform* t = of->transform()->parent()->Find(name);
    return t ? t->gameObject() : nullptr;
}

void SetText(GameObject* root, const char* path, const std::string& text) {
    if (auto* t = Child<ui::Text>(root, path)) t->text = text;
}

/// metres per second over a challenge; none for a challenge without time
float Pace(float meter, float seconds) { return seconds > 0 && std::isfinite(meter / seconds) ? meter / seconds : 0; }

} // namespace

// ---------------------------------------------------------------- formatting and sorting

std::string WorldController::LeaderboardSorting() { return PlayerPrefs::GetString(kSortKey, "Distance"); }

// Serves both the player's best row and the board rows, so the two read alike. For 12000 m in 600
// s, km is 12, the average is 72 km/h, and 72 * 1.2 = 86.4 goes to the formatter as speed.
WorldController::Columns WorldController::FormatColumns(float meter, float seconds, int kills, int loot) {
    Columns c;
    const float km = meter / 1000;
    c.distance = ui::FormatNumber(km, "n2");
    // 1.2 times the average km/h; a record without time has no speed to show
    c.speed = ui::FormatNumber(seconds > 0 ? km / (seconds / 60 / 60) * 1.2f : 0.0f, "n0");
    c.kill = std::to_string(kills);
    c.loot = std::to_string(loot);
    return c;
}

// Sorts in place, highest value first. The sort is stable, so equal entries keep the order they
// had before, and an unknown key leaves the list as it is. Pace drops the 1.2 of the shown speed,
// since a constant factor does not change the order.
void WorldController::SortEntries(std::vector<ChallengeServerData>& entries, const std::string& key) {
    auto by = [&](auto value) {
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const ChallengeServerData& a, const ChallengeServerData& b) { return value(a) > value(b); });
    };
    if (key == "Distance") by([](const ChallengeServerData& e) { return e.total_meter; });
    // an entry without time sorts as standing still rather than breaking the order
    else if (key == "Speed") by([](const ChallengeServerData& e) { return Pace(e.total_meter, e.total_time); });
    else if (key == "Kill") by([](const ChallengeServerData& e) { return e.total_kill; });
    else if (key == "Loot") by([](const ChallengeServerData& e) { return e.total_loot; });
}

// Ranks shrink by 4 a place down to a floor of 18. With a template size of 40, rank 1 gets 32,
// rank 4 gets 20, and rank 5 would get 16 and is held at 18.
int WorldController::RankFontSize(int templateSize, int rank) { return std::max(18, templateSize - 4 * rank - 4); }

// ---------------------------------------------------------------- panel state

void WorldController::InitLeaderboard() {
    // Runs from the last child to the first, so the indices still to come stay valid if a row
    // leaves the list. Each row is hidden before it is destroyed, so the old board is out of sight
    // at once.
    if (GameObject* content = leaderboardContent.get())
        for (int i = content->transform()->childCount() - 1; i >= 0; --i) {
            GameObject* row = content->transform()->GetChild(i)->gameObject();
            row->SetActive(false);
            Destroy(row);
        }
    Show(Sibling(leaderboardContent.get(), "Loading"), true);
    Show(leaderboardOffline.get(), false);
    Show(challengeConfirmNew.get(), false);
    GameObject* askNew = challengeNewBtn ? Sibling(challengeNewBtn->gameObject(), "AskNew") : nullptr;
    if (vehicleData) {
        Show(selfBestRecord.get(), true);
        Show(challengeNoVehicleBtn.get(), false);
        // A distance other than zero marks a challenge in progress. Continue and AskNew then take
        // the place of the plain new button, so the two ways to start are not on show together.
        const bool running = vehicleData->nowChallenge.totalMeter != 0;
        Show(askNew, running);
        Show(challengeNewBtn.get(), !running);
        Show(challengeContinueBtn.get(), running);
    } else {
        Show(challengeNoVehicleBtn.get(), true);
        Show(selfBestRecord.get(), false);
        Show(challengeNewBtn.get(), false);
        Show(challengeContinueBtn.get(), false);
        Show(askNew, false);
    }
    // Both the index and the slot are checked, because the list may hold empty references. If
    // either fails, the label keeps its previous text.
    if (leaderboardVehicleName && vehicleIndex >= 0 && vehicleIndex < static_cast<int>(vehicles.size()) &&
        vehicles[static_cast<size_t>(vehicleIndex)])
        leaderboardVehicleName->text = vehicles[static_cast<size_t>(vehicleIndex)]->gameObject()->name;
    UpdateSelfBestRecord();
}

// Fills four cells from the saved best challenge. The Ranking cell is not known here:
// UpdateChallengeLeaderboard writes it when it meets the player's guid among the entries.
void WorldController::UpdateSelfBestRecord() {
    if (!vehicleData || !selfBestRecord) return;
    GameObject* row = selfBestRecord.get();
    const PlayerData::VehicleData::Challenge& best = vehicleData->bestChallenge;
    if (best.totalMeter > 0) {
        const Columns c = FormatColumns(best.totalMeter, best.totalTime, best.totalKill, best.totalLoot);
        SetText(row, "Distance", c.distance);
        SetText(row, "Speed", c.speed);
        SetText(row, "Kill", c.kill);
        SetText(row, "Loot", c.loot);
    } else {
        for (const char* f : {"Ranking", "Distance", "Speed", "Kill", "Loot"}) SetText(row, f, "?");
    }
}

void WorldController::AskNewChallenge() { Show(challengeConfirmNew.get(), true); }
void WorldController::CancelNewChallenge() { Show(challengeConfirmNew.get(), false); }

// ---------------------------------------------------------------- the request

void WorldController::LoadLeaderboard() {
    // at most one board in flight: the one asked for last
    if (apiRequest) StopCoroutine(apiRequest);
    // The old watcher has to go along with its request. Left running, it would see the stopped
    // request as ended without an answer and put the offline sign over the new loading.
    if (leaderboardWatch_) StopCoroutine(leaderboardWatch_);
    std::string name;
    if (vehicleIndex >= 0 && vehicleIndex < static_cast<int>(vehicles.size()) && vehicles[static_cast<size_t>(vehicleIndex)])
        name = vehicles[static_cast<size_t>(vehicleIndex)]->gameObject()->name;
    // Cleared before the new request starts: the answer's callback sets it, and the watcher reads
    // it once the request has ended.
    leaderboardAnswered_ = false;
    // the board on show belongs to the vehicle asked for; a tab pressed meanwhile sorts nothing old
    challengeServerDataSet.data.clear();
    // The flag goes up before the answer is handled, because UpdateChallengeLeaderboard draws no
    // rows while it is down.
    apiRequest = StartCoroutine(Api::Get(Api::GetLogPath(name), [this](const std::string& content) {
        leaderboardAnswered_ = true;
        ChallengeDataOnComplete(content);
    }));
    leaderboardWatch_ = StartCoroutine(WatchLeaderboard(apiRequest));
    InitLeaderboard();
}

// Takes the handle by value, so it keeps waiting for its own request even after apiRequest has
// been given another one.
Coroutine WorldController::WatchLeaderboard(CoroutineHandle request) {
    co_await WaitWhile{[request] { return request.IsRunning(); }};
    // no answer, an error status or no service: the board says so instead of loading for ever
    if (!leaderboardAnswered_) {
        Show(Sibling(leaderboardContent.get(), "Loading"), false);
        Show(leaderboardOffline.get(), true);
    }
}

void WorldController::ChallengeDataOnComplete(const std::string& content) {
    // An answer that cannot be read still counts as answered, so the watcher stays quiet and the
    // offline sign has to be put up here.
    std::optional<ChallengeServerDataSet> set = LeaderboardAnswer::Read(content);
    if (!set) {
        Log::Warning("Leaderboard: the service's answer is not a leaderboard");
        Show(Sibling(leaderboardContent.get(), "Loading"), false);
        Show(leaderboardOffline.get(), true);
        return;
    }
    challengeServerDataSet = std::move(*set);
    SortLeaderboardByPreference();
}

// Stores the choice and redraws nothing; SortLeaderboardByPreference reads it back. The name
// should be one of the keys SortEntries knows.
void WorldController::SaveLeaderboardSort(const std::string& name) {
    PlayerPrefs::SetString(kSortKey, name);
    PlayerPrefs::Save();
}

// ---------------------------------------------------------------- rows

void WorldController::SortLeaderboardByPreference() {
    if (GameObject* content = leaderboardContent.get()) {
        for (int i = content->transform()->childCount() - 1; i >= 0; --i) {
            GameObject* row = content->transform()->GetChild(i)->gameObject();
            row->SetActive(false);
            Destroy(row);
        }
        // Puts the list back to its origin, so a newly sorted board does not open at the old
        // scroll offset.
        if (auto* rt = content->GetComponent<ui::RectTransform>()) rt->SetAnchoredPosition({0, 0});
    }
    const std::string key = LeaderboardSorting();
    // Sorts the entries already held, so changing the tab needs no new request.
    SortEntries(challengeServerDataSet.data, key);
    if (GameObject* tabs = leaderboardSortTabs.get())
        for (auto* b : tabs->GetComponentsInChildren<ui::Button>(true)) {
            // A tab's object name is the sort key itself. The chosen tab is turned off as a
            // button, so it cannot be pressed again while its order is on show.
            const bool chosen = b->gameObject()->name == key;
            b->interactable = !chosen;
            if (auto* t = Child<ui::Text>(b->gameObject(), "Text")) t->color = chosen ? Color::white() : Color::black();
        }
    UpdateChallengeLeaderboard();
}

void WorldController::UpdateChallengeLeaderboard() {
    // a tab pressed before any board came changes the tabs only: loading or offline stays
    if (!leaderboardAnswered_) return;
    Show(Sibling(leaderboardContent.get(), "Loading"), false);
    Show(leaderboardOffline.get(), false);
    GameObject* content = leaderboardContent.get();
    GameObject* templ = leaderboardRow.get();
    if (!content || !templ) return;
    const auto* templRank = Child<ui::Text>(templ, "Ranking");
    // Read once from the template, so every row shrinks from the same base. Without a Ranking text
    // the fallback equals the floor of RankFontSize.
    const int templSize = templRank ? templRank->fontSize : 18;
    const std::string& me = Data::Player().guid;
    int rank = 0;
    for (const ChallengeServerData& e : challengeServerDataSet.data) {
        // The rank is the position under the current sort, so one entry can be first by Distance
        // and fourth by Kill. Equal values still get different ranks.
        ++rank;
        GameObject* row = Instantiate(templ, content->transform());
        row->SetActive(true);
        if (rank % 2 == 0)
            if (auto* background = row->GetComponent<ui::Image>()) background->color.a -= 0.5f;
        if (auto* r = Child<ui::Text>(row, "Ranking")) {
            r->text = std::to_string(rank);
            r->fontSize = RankFontSize(templSize, rank);
        }
        if (auto* flag = Child<ui::RawImage>(row, "Flag/Image")) {
            std::shared_ptr<Texture2D> found = countryFlag ? countryFlag->Find(e.country) : nullptr;
            // a row without a known country shows the neutral flag, not an empty cell
            if (!found && countryFlag) found = countryFlag->defaultFlag;
            flag->texture = found ? ui::TextureHandle{.id = Textures::Handle(found)} : ui::TextureHandle{};
        }
        if (auto* name = Child<ui::Text>(row, "Name")) {
            // a name is shown as it was typed, never as markup
            name->richText = false;
            name->text = e.player_name;
        }
        const Columns c = FormatColumns(e.total_meter, e.total_time, e.total_kill, e.total_loot);
        SetText(row, "Distance", c.distance);
        SetText(row, "Speed", c.speed);
        SetText(row, "Kill", c.kill);
        SetText(row, "Loot", c.loot);
        // An empty own guid must match nothing, or entries that carry no guid would be marked as
        // the player's.
        const bool mine = !me.empty() && e.guid == me;
        if (Transform* h = row->transform()->Find("Highlight")) h->gameObject()->SetActive(mine);
        // Runs again with each sort, so the rank in the player's own row follows the chosen tab.
        if (mine) SetText(selfBestRecord.get(), "Ranking", std::to_string(rank));
    }
}

// ---------------------------------------------------------------- vehicles

void WorldController::ChallengeVehicleStep(int step) {
    const int n = static_cast<int>(vehicles.size());
    if (n == 0) return;
    const int from = vehicleIndex < 0 ? 0 : vehicleIndex;
    // The remainder of a negative number is negative in C++, hence the second step. With n = 5,
    // going back from 0 gives -1, then 4, and going on from 4 gives 5, then 0.
    const int to = ((from + step) % n + n) % n;
    if (!vehicles[static_cast<size_t>(to)]) return;
    const std::string name = vehicles[static_cast<size_t>(to)]->gameObject()->name;
    // Has to come first: it sets vehicleIndex and vehicleData, which the ownership test below and
    // LoadLeaderboard both read.
    SelectVehicle(name, false);
    // a challenge is driven with the vehicle on show, when the player owns it
    if (vehicleData && Data::Player().vehicle != name) {
        Data::Player().vehicle = name;
        Data::Player().Save();
    }
    LoadLeaderboard();
}

void WorldController::ChallengePrevVehicle() { ChallengeVehicleStep(-1); }
void WorldController::ChallengeNextVehicle() { ChallengeVehicleStep(1); }

} // namespace game
