#pragma once
// The leaderboard's storage: SQLite in WAL mode. The newest logs of each player and vehicle
// are kept (and the best one always); a second table holds each player's best log per
// vehicle so that a leaderboard read touches at most 100 rows.
// Thread-safe: readers borrow a connection of their own from a small pool; every write
// goes through one writer thread that commits what has queued up in one transaction.

#include "game/data/PlayerData.h"
#include "game/online/ChallengeServerData.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>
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
    static constexpr int kSchemaVersion = 3;
    /// logs kept per player and vehicle by default
    static constexpr int kHistoryPerPlayer = 50;

    /// Opens (creating when missing) and migrates the database; nullptr and `error` when
    /// it cannot, or when the file has a newer schema than this build knows.
    static std::unique_ptr<LeaderboardStore> Open(const std::string& file, std::string* error);
    ~LeaderboardStore();

    struct AddResult {
        /// Refused: the log contradicts the player's earlier ones; Failed: storage trouble
        enum Kind { Stored, Refused, Failed } kind = Failed;
        /// why, for Refused and Failed
        std::string message;
    };
    /// Stores one log once it is committed; blocks until then.
    AddResult AddLog(const Challenge& log, const std::string& country, const std::string& datetime);
    /// The best log of each player for `vehicle`, by total_meter descending (ties: the
    /// earlier log first), at most `limit`.
    bool GetLog(const std::string& vehicle, int limit, std::vector<game::ChallengeServerData>& out,
                std::string* error);
    /// number of stored logs (tests, tools)
    int64_t LogCount();
    /// counts the commits: a leaderboard read for an unchanged count may be reused
    uint64_t Generation() const { return generation_.load(); }
    /// logs kept per player and vehicle; set before the first AddLog
    void SetHistoryPerPlayer(int n) { historyPerPlayer_ = n < 1 ? 1 : n; }
    /// pages in the write-ahead log past which the writer copies it to its end (tests)
    void SetWalPagesBeforeCatchUp(int pages) { walPagesBeforeCatchUp_ = pages < 1 ? 1 : pages; }
    /// 64 MiB of 4 KiB pages: at full load the writer pauses for it about once a second
    static constexpr int kWalPagesBeforeCatchUp = 16384;
    /// frames that may come in during the checkpointer's last pass before it leaves the rest to the writer
    static constexpr int kWalCatchUpLeftover = 1024;
    /// bytes to which the write-ahead log file is cut back when it starts over
    static constexpr int64_t kWalFileLimit = 128ll << 20;

private:
    struct Connection;
    class Lease;
    struct Job;
    void Write();
    void WriteBatch(Connection& c, const std::vector<Job*>& batch);
    void StopWriter();
    void Checkpoint();
    explicit LeaderboardStore(std::string file);
    std::unique_ptr<Connection> Connect(std::string* error);
    bool Migrate(Connection& c, std::string* error);
    std::unique_ptr<Connection> Acquire(std::string* error);
    void Release(std::unique_ptr<Connection> c);

    std::string file_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;

    int historyPerPlayer_ = kHistoryPerPlayer;
    std::atomic<uint64_t> generation_{0};
    std::atomic<int> walPagesBeforeCatchUp_{kWalPagesBeforeCatchUp};
    /// set by the checkpointer when the log has grown long; the writer then finishes it
    std::atomic<bool> walCatchUp_{false};
    std::mutex writeMutex_;
    std::condition_variable queued_, checkpointDue_;
    std::vector<Job*> queue_;
    std::thread writer_, checkpointer_;
    bool writerRunning_ = false, stopWriter_ = false;
};

} // namespace leaderboard
