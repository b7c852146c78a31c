/*
 * Stores rendered float samples as one file per key and reads them back, so that a later run can
 * skip the rendering. Store and Load build the same header bytes from key and format; Load accepts
 * a file when its leading bytes equal that header and the samples pass the checks after it. File
 * names come from the key's hash, and Prune recognises entries by that name pattern alone, without
 * opening them. The folder is the shared setting: each call copies it under the mutex and does its
 * file work without the lock.
 */
#include "engine/audio/ClipCache.h"

#include "engine/core/FileUtil.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace engine::ClipCache {

namespace {

// file layout, little-endian as written by this machine:
//   magic[8] | u32 channels | u32 frequency | u64 frames | u32 keyLength | key | u64 checksum | f32 samples...
constexpr char kMagic[8] = {'D', 'L', 'C', 'L', 'I', 'P', '1', '\0'};
// no key of ours comes near this; a longer one is refused rather than stored
constexpr size_t kMaxKey = 64 * 1024;
// ten minutes of stereo at 48 kHz: more than any clip of the game
constexpr int64_t kMaxFrames = int64_t{48000} * 600;

std::mutex mutex;
std::string folder;
// Numbers the temporaries of this process, so that two threads storing the same key do not write
// to one file; the process id in the name separates processes.
std::atomic<uint64_t> tempCounter{0};

// Xors each byte in before the multiply, which wraps modulo 2^64. The hash both names the files
// and checks their samples, so a change to either constant turns existing entries into misses.
uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Appends each field as its bytes in memory; the casts fix the widths, so they are part of the
// file format. The fixed part takes 8+4+4+8+4 = 28 bytes, and a 100-byte key makes a header of
// 128.
std::string Header(const std::string& key, int channels, int frequency, int64_t frames) {
    std::string h(kMagic, sizeof kMagic);
    auto put = [&h](const auto& v) { h.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(static_cast<uint32_t>(channels));
    put(static_cast<uint32_t>(frequency));
    put(static_cast<uint64_t>(frames));
    put(static_cast<uint32_t>(key.size()));
    h += key;
    return h;
}

// Sixteen hex digits and ".clip" make 21 characters. Keys with equal hashes share a file; the full
// key in the header then makes the other one a miss.
std::string NameOf(const std::string& key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.clip", static_cast<unsigned long long>(Fnv1a(key.data(), key.size())));
    return name;
}

} // namespace

void SetFolder(const std::string& f) {
    std::lock_guard lock(mutex);
    folder = f;
}

std::string Folder() {
    std::lock_guard lock(mutex);
    return folder;
}

std::string DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative path is passed over, here and for HOME, so the cache never lands in the working
    // directory.
    if (xdg && xdg[0] == '/') return FileUtil::Join(FileUtil::Join(xdg, "deadline"), "clips");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return FileUtil::Join(FileUtil::Join(FileUtil::Join(home, ".cache"), "deadline"), "clips");
    return {};
}

std::string PathOf(const std::string& key) {
    const std::string f = Folder();
    if (f.empty()) return {};
    return FileUtil::Join(f, NameOf(key));
}

std::optional<std::vector<float>> Load(const std::string& key, int channels, int frequency, int64_t frames) {
    const std::string path = PathOf(key);
    // These limits come before any size arithmetic: at most 28,800,000 frames of two floats, or
    // 230,400,000 bytes, are ever allocated.
    if (path.empty() || key.size() > kMaxKey || frames < 0 || frames > kMaxFrames || channels < 1 || channels > 2)
        return std::nullopt;
    const std::string header = Header(key, channels, frequency, frames);
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    // With a 100-byte key, one second of mono at 48 kHz gives 128 + 8 + 192000 = 192136 bytes.
    const size_t expected = header.size() + sizeof(uint64_t) + count * sizeof(float);
    std::error_code ec;
    // a file of any other size is no entry of this key; nothing is read from it
    if (std::filesystem::file_size(path, ec) != expected || ec) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string head(header.size(), '\0');
    uint64_t checksum = 0;
    std::vector<float> samples(count);
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size())) || head != header) return std::nullopt;
    if (!in.read(reinterpret_cast<char*>(&checksum), sizeof checksum)) return std::nullopt;
    if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(count * sizeof(float))))
        return std::nullopt;
    if (Fnv1a(samples.data(), count * sizeof(float)) != checksum) return std::nullopt;
    // The test is negated so that NaN, for which both comparisons are false, is refused too.
    for (float s : samples)
        if (!(s >= -1.0f && s <= 1.0f)) return std::nullopt;
    // used: pruning keeps it a while even when this version's keys no longer name it
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
    // Whether the time could be set is not checked: a file that cannot be touched is still a hit,
    // it merely ages.
    return samples;
}

// The samples must lie in [-1, 1]: they are written as given, and Load refuses a file with any
// outside.
bool Store(const std::string& key, int channels, int frequency, std::span<const float> interleaved) {
    const std::string path = PathOf(key);
    if (path.empty() || key.size() > kMaxKey || channels < 1 || channels > 2 ||
        interleaved.size() % static_cast<size_t>(channels) != 0)
        return false;
    const int64_t frames = static_cast<int64_t>(interleaved.size() / static_cast<size_t>(channels));
    if (frames > kMaxFrames) return false;
    if (!FileUtil::MakeDirs(Folder())) return false;
    std::string data = Header(key, channels, frequency, frames);
    const uint64_t checksum = Fnv1a(interleaved.data(), interleaved.size_bytes());
    data.append(reinterpret_cast<const char*>(&checksum), sizeof checksum);
    data.append(reinterpret_cast<const char*>(interleaved.data()), interleaved.size_bytes());
    // a cache needs no fsync: a torn file fails its checksum and is made again
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++);
    {
        // The inner block closes the stream before the rename. The flush is checked because a full
        // disk may show up only when buffered bytes go out.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.write(data.data(), static_cast<std::streamsize>(data.size())) || !out.flush()) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    // The temporary lies beside its target, so the rename stays on one file system and replaces an
    // older entry in one step; a reader sees the old file or the new one.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int Prune(std::span<const std::string> keys, std::chrono::seconds grace) {
    namespace fs = std::filesystem;
    const std::string dir = Folder();
    if (dir.empty()) return 0;
    std::set<std::string> named;
    for (const std::string& k : keys) named.insert(NameOf(k));
    auto hex = [](std::string_view s) {
        return s.size() == 16 && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    };
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened gives an empty iteration, and the result is 0.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code fileEc;
        // no links, no folders: only the plain files the cache writes
        if (!entry.is_regular_file(fileEc) || entry.is_symlink(fileEc)) continue;
        const std::string name = entry.path().filename().string();
        if (name.size() < 21 || !hex(std::string_view(name).substr(0, 16)) || name.compare(16, 5, ".clip") != 0) continue;
        const std::string_view rest = std::string_view(name).substr(21);
        bool drop = false;
        if (rest.empty()) {
            if (named.count(name)) continue;
            // Age counts from the last write time, which Load renews on a hit. An entry whose time
            // cannot be read stays.
            const auto written = entry.last_write_time(fileEc);
            drop = !fileEc && now - written >= grace;
        } else if (rest.starts_with(".tmp-")) {
            // "<name>.tmp-PID-N": gone once its writer is
            const std::string_view tail = rest.substr(5);
            const std::string_view digits = tail.substr(0, tail.find('-'));
            // Nine digits at most keep the number within a 32-bit pid: "4321-7" gives 4321.
            if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
            // Signal 0 sends nothing and just asks whether the process exists. Any error but
            // ESRCH, such as EPERM for another user's process, keeps the file, and our own
            // temporaries may still be in use by another thread.
            drop = pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
        }
        if (drop && fs::remove(entry.path(), fileEc)) ++removed;
    }
    return removed;
}

} // namespace engine::ClipCache
