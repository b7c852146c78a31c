#pragma once
// Small file helpers shared by everything that stores data.

#include <optional>
#include <string>

namespace engine::FileUtil {

/// Reads a whole file; nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
/// Replaces `path` atomically: a temporary file in the same folder is written,
/// flushed and fsynced, renamed over the old one, and the folder is fsynced. A crash
/// at any point leaves either the old or the new content. False on any failure
/// (the old file is then untouched); `error` says why.
bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error = nullptr);
/// Removes the temporaries that WriteFileAtomic left beside `path` ("<path>.tmp-PID")
/// when its process was killed mid-write: those whose process is gone. Returns how
/// many were removed.
int RemoveStaleTemporaries(const std::string& path);
/// Renames a damaged file to "<path>.damaged-<UTC timestamp>"; returns the new path
/// ("" when the rename failed).
std::string SetAside(const std::string& path);
/// "20261223T051900Z"
std::string UtcTimestamp();
bool Exists(const std::string& path);
/// creates the folder and its parents; false when it cannot
bool MakeDirs(const std::string& path);
std::string Join(const std::string& a, const std::string& b);

} // namespace engine::FileUtil
