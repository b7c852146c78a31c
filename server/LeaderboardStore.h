#pragma once
// The leaderboard's storage: SQLite in WAL mode. Every log is kept; a second table holds
// each player's best log per vehicle so that a leaderboard read touches at most 100 rows.
// Thread-safe: every thread borrows a connection of its own from a small pool.

#include "game/data/PlayerData.h"
#include "game/online/ChallengeServerData.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace leaderboard {

using Challenge = game::PlayerData::VehicleData::Challenge;

class LeaderboardStore {
public:
    /// the schema this build writes; older files are migrated on open
    static constexpr int kSchemaVersion = 1;

    /// Opens (creating when missing) and migrates the database; nullptr and `error` when
    /// it cannot, or when the file has a newer schema than this build knows.
    static std::unique_ptr<LeaderboardStore> Open(const std::string& file, std::string* error);
    ~LeaderboardStore();

    /// Stores one log; false and `error` on a storage failure.
    bool AddLog(const Challenge& log, const std::string& country, const std::string& datetime, std::string* error);
    /// The best log of each player for `vehicle`, by total_meter descending (ties: the
    /// earlier log first), at most `limit`.
    bool GetLog(const std::string& vehicle, int limit, std::vector<game::ChallengeServerData>& out,
                std::string* error);
    /// number of stored logs (tests, tools)
    int64_t LogCount();

private:
    struct Connection;
    class Lease;
    explicit LeaderboardStore(std::string file);
    std::unique_ptr<Connection> Connect(std::string* error);
    bool Migrate(Connection& c, std::string* error);
    std::unique_ptr<Connection> Acquire(std::string* error);
    void Release(std::unique_ptr<Connection> c);

    std::string file_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

} // namespace leaderboard
