/*
 * Reads, replaces, renames and cleans up files, using POSIX calls where the exact error or the
 * durability of data matters and std::filesystem elsewhere. WriteFileAtomic names its temporary
 * after the target and the process id, and RemoveStaleTemporaries parses that same pattern, so the
 * two must change together.
 */
#include "engine/core/FileUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace engine::FileUtil {

std::optional<std::string> ReadFile(const std::string& path) {
    // read(2) itself, so that a folder in the file's place or an I/O error is a failure, not an empty text
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the call before any data arrived; reading again loses nothing.
            if (errno == EINTR) continue;
            // close may overwrite errno, so the reason for the failed read is kept for the caller.
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return std::nullopt;
        }
        // Zero means end of file. An empty file therefore gives an empty string, not nullopt.
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

static bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    // write may accept less than it was given. If it takes 4 of 10 bytes, p advances by 4 and the
    // next round offers the remaining 6.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error) {
    // Reads errno at the moment it is called, which is why the write and rename branches restore
    // it after their cleanup.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    std::filesystem::path target(path);
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // Placed beside the target because rename cannot cross file systems; the process id keeps two
    // processes from writing the same temporary.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tmp);
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot write " + tmp);
    }
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return fail("cannot close " + tmp);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace " + path);
    }
    // The rename is a change to the folder, so the folder is synced as well. The new content is
    // already in place, so a failure here does not alter the result.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

int RemoveStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".tmp-";
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Nine digits give at most 999999999, which fits a 32-bit pid. Names such as
        // "save.tmp-12a" are left alone.
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Signal 0 delivers nothing and only tests whether the process exists. ESRCH alone proves
        // it is gone; EPERM means it runs under another user, so its file stays.
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // a writer that still runs may be about to rename its temporary into place
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code gone;
        if (fs::remove(entry.path(), gone)) ++removed;
    }
    return removed;
}

std::string UtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::string SetAside(const std::string& path) {
    std::string base = path + ".damaged-" + UtcTimestamp();
    std::string aside = base;
    // A second file set aside within the same second gets "-1" appended, a third "-2".
    for (int i = 1; Exists(aside); ++i) aside = base + "-" + std::to_string(i);
    if (::rename(path.c_str(), aside.c_str()) != 0) return "";
    return aside;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool MakeDirs(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories also returns false when the folder already existed, so the outcome is
    // tested instead.
    return std::filesystem::is_directory(path, ec);
}

std::string Join(const std::string& a, const std::string& b) {
    // Adding a slash to an empty first part would turn a relative path into an absolute one.
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

} // namespace engine::FileUtil
