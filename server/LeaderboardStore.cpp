#include "server/LeaderboardStore.h"

#include <sqlite3.h>

#include <chrono>
#include <string>

namespace leaderboard {
namespace {

// Each step takes the schema from version i to i + 1; a database records in
// user_version how far it got. Append new steps, never edit old ones.
const char* const kMigrations[] = {
    R"sql(
    CREATE TABLE logs (
        id INTEGER PRIMARY KEY,
        guid TEXT NOT NULL,
        vehicle TEXT NOT NULL,
        player_name TEXT NOT NULL,
        country TEXT NOT NULL,
        device TEXT NOT NULL,
        health REAL NOT NULL,
        fuel REAL NOT NULL,
        ammo REAL NOT NULL,
        total_meter REAL NOT NULL,
        total_time REAL NOT NULL,
        total_kill INTEGER NOT NULL,
        total_loot INTEGER NOT NULL,
        total_pass INTEGER NOT NULL,
        current_game_profile INTEGER NOT NULL,
        datetime TEXT NOT NULL
    );
    CREATE TABLE best (
        vehicle TEXT NOT NULL,
        guid TEXT NOT NULL,
        log_id INTEGER NOT NULL REFERENCES logs(id),
        total_meter REAL NOT NULL,
        PRIMARY KEY (vehicle, guid)
    );
    CREATE INDEX best_by_meter ON best (vehicle, total_meter DESC, log_id);
    )sql",
    // a player's history per vehicle, newest last: the previous log and the trimming
    R"sql(
    CREATE INDEX logs_by_player ON logs (guid, vehicle, id);
    )sql",
    // deleting a log checks that no best row points at it: without this a scan of every
    // best row, on each trimmed log
    R"sql(
    CREATE INDEX best_by_log ON best (log_id);
    )sql",
};
static_assert(std::size(kMigrations) == LeaderboardStore::kSchemaVersion);

std::string Message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

} // namespace

struct LeaderboardStore::Connection {
    // declared first so that it closes after the statements are finalised
    struct Handle {
        sqlite3* db = nullptr;
        ~Handle() { sqlite3_close(db); }
    } handle;
    Statement insertLog, upsertBest, selectBest, countLogs, lastLog, trimLogs;
    sqlite3* db() const { return handle.db; }
};

/// Returns a borrowed connection to the pool when it goes out of scope.
class LeaderboardStore::Lease {
public:
    Lease(LeaderboardStore& s, std::unique_ptr<Connection> c) : store_(s), c_(std::move(c)) {}
    ~Lease() {
        if (c_) store_.Release(std::move(c_));
    }
    Connection* operator->() { return c_.get(); }
    explicit operator bool() const { return c_ != nullptr; }

private:
    LeaderboardStore& store_;
    std::unique_ptr<Connection> c_;
};

std::unique_ptr<LeaderboardStore> LeaderboardStore::Open(const std::string& file, std::string* error) {
    std::unique_ptr<LeaderboardStore> store(new LeaderboardStore(file));
    std::unique_ptr<Connection> c = store->Connect(error);
    // this connection has no prepared statements; the pool makes its own
    if (!c || !store->Migrate(*c, error)) return nullptr;
    return store;
}

LeaderboardStore::LeaderboardStore(std::string file) : file_(std::move(file)) {}
LeaderboardStore::~LeaderboardStore() { StopWriter(); }

std::unique_ptr<LeaderboardStore::Connection> LeaderboardStore::Connect(std::string* error) {
    auto c = std::make_unique<Connection>();
    if (sqlite3_open_v2(file_.c_str(), &c->handle.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error) *error = "cannot open " + file_ + ": " + Message(c->db());
        return nullptr;
    }
    sqlite3_busy_timeout(c->db(), 5000);
    // WAL lets readers run beside the one writer; NORMAL syncs at checkpoints, which
    // WAL keeps consistent across a crash (the last commits may be lost, nothing torn)
    char* msg = nullptr;
    if (sqlite3_exec(c->db(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr,
                     nullptr, &msg) != SQLITE_OK) {
        if (error) *error = std::string("cannot set up ") + file_ + ": " + (msg ? msg : "?");
        sqlite3_free(msg);
        return nullptr;
    }
    return c;
}

bool LeaderboardStore::Migrate(Connection& c, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + Message(c.db());
        sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (sqlite3_exec(c.db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot lock");
    int version = 0;
    {
        Statement s;
        if (sqlite3_prepare_v2(c.db(), "PRAGMA user_version", -1, &s.s, nullptr) != SQLITE_OK ||
            sqlite3_step(s.s) != SQLITE_ROW)
            return fail("cannot read the schema version");
        version = sqlite3_column_int(s.s, 0);
    }
    if (version > kSchemaVersion) {
        sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        if (error)
            *error = file_ + " has schema version " + std::to_string(version) + "; this build knows up to " +
                     std::to_string(kSchemaVersion);
        return false;
    }
    for (int v = version; v < kSchemaVersion; ++v) {
        if (sqlite3_exec(c.db(), kMigrations[v], nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail("migration to schema " + std::to_string(v + 1) + " failed");
    }
    // user_version cannot be bound as a parameter; the value is our own constant
    std::string set = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    if (sqlite3_exec(c.db(), set.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot set the version");
    if (sqlite3_exec(c.db(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot commit");
    return true;
}

std::unique_ptr<LeaderboardStore::Connection> LeaderboardStore::Acquire(std::string* error) {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
    }
    auto c = Connect(error);
    if (!c) return nullptr;
    const struct {
        Statement* target;
        const char* sql;
    } statements[] = {
        {&c->insertLog,
         "INSERT INTO logs (guid, vehicle, player_name, country, device, health, fuel, ammo, total_meter, "
         "total_time, total_kill, total_loot, total_pass, current_game_profile, datetime) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)"},
        {&c->upsertBest,
         "INSERT INTO best (vehicle, guid, log_id, total_meter) VALUES (?1, ?2, ?3, ?4) "
         "ON CONFLICT (vehicle, guid) DO UPDATE SET log_id = excluded.log_id, total_meter = excluded.total_meter "
         "WHERE excluded.total_meter > best.total_meter"},
        {&c->selectBest,
         "SELECT l.guid, l.vehicle, l.player_name, l.country, l.device, l.total_meter, l.total_time, l.total_kill, "
         "l.total_loot, l.datetime FROM best b JOIN logs l ON l.id = b.log_id WHERE b.vehicle = ?1 "
         "ORDER BY b.total_meter DESC, b.log_id ASC LIMIT ?2"},
        {&c->countLogs, "SELECT COUNT(*) FROM logs"},
        {&c->lastLog,
         "SELECT total_pass, total_meter FROM logs WHERE guid = ?1 AND vehicle = ?2 ORDER BY id DESC LIMIT 1"},
        // keeps the newest ?3 logs of a player and vehicle, and the one the best row points at
        {&c->trimLogs,
         "DELETE FROM logs WHERE guid = ?1 AND vehicle = ?2 AND id <= (SELECT id FROM logs WHERE guid = ?1 AND "
         "vehicle = ?2 ORDER BY id DESC LIMIT 1 OFFSET ?3) AND id NOT IN (SELECT log_id FROM best WHERE guid = ?1 "
         "AND vehicle = ?2)"},
    };
    for (const auto& st : statements) {
        if (sqlite3_prepare_v3(c->db(), st.sql, -1, SQLITE_PREPARE_PERSISTENT, &st.target->s, nullptr) != SQLITE_OK) {
            if (error) *error = "cannot prepare a statement: " + Message(c->db());
            return nullptr;
        }
    }
    return c;
}

void LeaderboardStore::Release(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
}

namespace {

void BindText(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int i) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

} // namespace

// ---------------------------------------------------------------- the writer
// Every log goes through one thread that takes whatever has queued up and commits it in
// one transaction: writers never wait on each other's locks, and a burst of logs costs
// one commit. Each log has a savepoint of its own, so that one failing leaves the others.

// Each caller waits on its own job: a commit wakes its callers without all of them
// crowding onto the queue's lock, which the writer needs for the next batch.
struct LeaderboardStore::Job {
    const Challenge& log;
    const std::string& country;
    const std::string& datetime;
    AddResult result;
    std::mutex mutex;
    std::condition_variable written;
    bool done = false;

    /// the writer's last touch of the job: it may be gone as soon as the lock is released
    void Finish() {
        std::lock_guard lock(mutex);
        done = true;
        written.notify_one();
    }
};

LeaderboardStore::AddResult LeaderboardStore::AddLog(const Challenge& log, const std::string& country,
                                                     const std::string& datetime) {
    Job job{log, country, datetime, {}};
    {
        std::lock_guard lock(writeMutex_);
        if (!writerRunning_) {
            writerRunning_ = true;
            writer_ = std::thread([this] { Write(); });
        }
        queue_.push_back(&job);
    }
    queued_.notify_one();
    std::unique_lock lock(job.mutex);
    job.written.wait(lock, [&] { return job.done; });
    return job.result;
}

void LeaderboardStore::Write() {
    std::string error;
    std::unique_ptr<Connection> c = Acquire(&error);
    // the checkpoints (and their syncs) run on a thread of their own, off the writer's path;
    // a log file that a long reader let grow is cut back when it starts over
    if (c)
        sqlite3_exec(c->db(),
                     ("PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=" + std::to_string(kWalFileLimit)).c_str(),
                     nullptr, nullptr, nullptr);
    checkpointer_ = std::thread([this] { Checkpoint(); });
    std::vector<Job*> batch;
    for (;;) {
        {
            std::unique_lock lock(writeMutex_);
            queued_.wait(lock, [&] { return stopWriter_ || !queue_.empty(); });
            if (queue_.empty()) return;
            batch.swap(queue_);
        }
        if (!c) c = Acquire(&error);
        if (!c) {
            for (Job* j : batch) j->result = {AddResult::Failed, error};
        } else {
            WriteBatch(*c, batch);
        }
        generation_.fetch_add(1);
        for (Job* j : batch) j->Finish();
        batch.clear();
        if (c && walCatchUp_.exchange(false)) {
            // Under steady load a commit lands during every pass of the checkpointer, so the
            // log is never copied to its end and never starts over: it would grow without
            // bound. Copying what the last pass left behind takes the writer a moment (the
            // callers of the next batch wait for it, rarely); its next commit then starts the
            // log from the top. Once for each time the checkpointer asks: with readers on
            // older parts of the log the copy may fall short, and trying again after every
            // batch would cost a sync each time.
            sqlite3_wal_checkpoint_v2(c->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }
}

void LeaderboardStore::WriteBatch(Connection& c, const std::vector<Job*>& batch) {
    sqlite3* db = c.db();
    auto exec = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    if (!exec("BEGIN IMMEDIATE")) {
        for (Job* j : batch) j->result = {AddResult::Failed, "cannot lock: " + Message(db)};
        return;
    }
    for (Job* j : batch) {
        const Challenge& log = j->log;
        exec("SAVEPOINT one");
        auto fail = [&](const std::string& what) {
            j->result = {AddResult::Failed, what + ": " + Message(db)};
            exec("ROLLBACK TO one");
        };

        sqlite3_stmt* last = c.lastLog.s;
        BindText(last, 1, log.guid);
        BindText(last, 2, log.vehicle);
        int rc = sqlite3_step(last);
        if (rc == SQLITE_ROW) {
            const int pass = sqlite3_column_int(last, 0);
            const double meter = sqlite3_column_double(last, 1);
            // a log with more laps finished than the previous one continues its challenge
            // (or started a new one that has come further): its distance cannot be shorter,
            // since every finished lap adds its stage's whole length. A metre of slack for
            // the sums' rounding.
            if (log.totalPass > pass && log.totalMeter + 1.0 < meter) {
                sqlite3_reset(last);
                j->result = {AddResult::Refused, "totalMeter went back from " + std::to_string(meter) + " to " +
                                                     std::to_string(log.totalMeter) + " with more laps passed"};
                exec("RELEASE one");
                continue;
            }
        }
        sqlite3_reset(last);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            fail("cannot read the previous log");
            exec("RELEASE one");
            continue;
        }

        sqlite3_stmt* s = c.insertLog.s;
        BindText(s, 1, log.guid);
        BindText(s, 2, log.vehicle);
        BindText(s, 3, log.playerName);
        BindText(s, 4, j->country);
        BindText(s, 5, log.device);
        sqlite3_bind_double(s, 6, log.health);
        sqlite3_bind_double(s, 7, log.fuel);
        sqlite3_bind_double(s, 8, log.ammo);
        sqlite3_bind_double(s, 9, log.totalMeter);
        sqlite3_bind_double(s, 10, log.totalTime);
        sqlite3_bind_int(s, 11, log.totalKill);
        sqlite3_bind_int(s, 12, log.totalLoot);
        sqlite3_bind_int(s, 13, log.totalPass);
        sqlite3_bind_int(s, 14, log.currentGameProfile);
        BindText(s, 15, j->datetime);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            fail("cannot store the log");
            exec("RELEASE one");
            continue;
        }
        sqlite3_int64 id = sqlite3_last_insert_rowid(db);

        sqlite3_stmt* b = c.upsertBest.s;
        BindText(b, 1, log.vehicle);
        BindText(b, 2, log.guid);
        sqlite3_bind_int64(b, 3, id);
        sqlite3_bind_double(b, 4, log.totalMeter);
        rc = sqlite3_step(b);
        sqlite3_reset(b);
        if (rc != SQLITE_DONE) {
            fail("cannot update the best log");
            exec("RELEASE one");
            continue;
        }

        sqlite3_stmt* t = c.trimLogs.s;
        BindText(t, 1, log.guid);
        BindText(t, 2, log.vehicle);
        sqlite3_bind_int(t, 3, historyPerPlayer_);
        rc = sqlite3_step(t);
        sqlite3_reset(t);
        if (rc != SQLITE_DONE) {
            fail("cannot trim the history");
            exec("RELEASE one");
            continue;
        }
        exec("RELEASE one");
        j->result = {AddResult::Stored, {}};
    }
    if (!exec("COMMIT")) {
        const std::string why = "cannot commit: " + Message(db);
        exec("ROLLBACK");
        for (Job* j : batch)
            if (j->result.kind == AddResult::Stored) j->result = {AddResult::Failed, why};
    }
}

namespace {

/// Syncs one of a connection's files: SQLITE_FCNTL_FILE_POINTER for the database,
/// SQLITE_FCNTL_JOURNAL_POINTER for its write-ahead log.
void SyncFile(sqlite3* db, int which) {
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db, "main", which, &f) == SQLITE_OK && f && f->pMethods)
        f->pMethods->xSync(f, SQLITE_SYNC_NORMAL);
}

} // namespace

void LeaderboardStore::Checkpoint() {
    std::string error;
    std::unique_ptr<Connection> c = Connect(&error);
    if (!c) return;
    uint64_t done = generation_.load();
    std::unique_lock lock(writeMutex_);
    while (!stopWriter_) {
        checkpointDue_.wait_for(lock, std::chrono::milliseconds(250));
        if (generation_.load() == done) continue;
        done = generation_.load();
        lock.unlock();
        // PASSIVE: copies what no reader still needs and never waits for the writer.
        // SQLite syncs the database only after a pass that reached the log's end, and under
        // steady load that is only ever the writer's: it would sync every page copied since
        // the log last started over, 15 to 20 ms on a busy disk with the next batch's callers
        // waiting. Synced here, the writer's pass finds only what came in since. When the log
        // is due to start over, passes follow each other until one finds little new, so that
        // the writer's share of the copy is small as well.
        int frames = 0;
        for (int pass = 0, previous = -1; pass < 4; ++pass, previous = frames) {
            frames = 0;
            sqlite3_wal_checkpoint_v2(c->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
            SyncFile(c->db(), SQLITE_FCNTL_FILE_POINTER);
            SyncFile(c->db(), SQLITE_FCNTL_JOURNAL_POINTER);
            if (frames <= walPagesBeforeCatchUp_ || (previous >= 0 && frames - previous < kWalCatchUpLeftover)) break;
        }
        if (frames > walPagesBeforeCatchUp_) walCatchUp_.store(true);
        lock.lock();
    }
}

void LeaderboardStore::StopWriter() {
    {
        std::lock_guard lock(writeMutex_);
        stopWriter_ = true;
    }
    queued_.notify_all();
    checkpointDue_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (checkpointer_.joinable()) checkpointer_.join();
}

bool LeaderboardStore::GetLog(const std::string& vehicle, int limit, std::vector<game::ChallengeServerData>& out,
                              std::string* error) {
    Lease c(*this, Acquire(error));
    if (!c) return false;
    sqlite3_stmt* s = c->selectBest.s;
    BindText(s, 1, vehicle);
    sqlite3_bind_int(s, 2, limit);
    out.clear();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        game::ChallengeServerData e;
        e.guid = ColumnText(s, 0);
        e.vehicle = ColumnText(s, 1);
        e.player_name = ColumnText(s, 2);
        e.country = ColumnText(s, 3);
        e.device = ColumnText(s, 4);
        e.total_meter = static_cast<float>(sqlite3_column_double(s, 5));
        e.total_time = static_cast<float>(sqlite3_column_double(s, 6));
        e.total_kill = sqlite3_column_int(s, 7);
        e.total_loot = sqlite3_column_int(s, 8);
        e.datetime = ColumnText(s, 9);
        out.push_back(std::move(e));
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        if (error) *error = "cannot read the leaderboard: " + Message(c->db());
        return false;
    }
    return true;
}

int64_t LeaderboardStore::LogCount() {
    Lease c(*this, Acquire(nullptr));
    if (!c) return -1;
    sqlite3_stmt* s = c->countLogs.s;
    int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_reset(s);
    return n;
}

} // namespace leaderboard
