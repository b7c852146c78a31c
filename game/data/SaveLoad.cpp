/*
 * Passes short texts between callers and one file each, with the envelope cipher in between when
 * encryption is on. Saving builds the path, enciphers, adds a line break and writes atomically;
 * loading clears stale temporaries, reads, deciphers and moves aside what it cannot read or open.
 * The two directions share the static settings and a map of held-back paths: a load that fails to
 * move a bad file aside enters its path there, and later saves to that path are refused.
 */
#include "game/data/SaveLoad.h"

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

// the build's DEADLINE_SAVE_PASSPHRASE setting, written by game/data/CMakeLists.txt
#include "SaveSettings.h"

namespace game {
namespace {

// An environment variable that is set but empty counts as unset, so the build's setting applies.
std::string StartKey() {
    if (const char* k = std::getenv("DEADLINE_SAVE_PASSPHRASE"); k && *k) return k;
    return DEADLINE_SAVE_PASSPHRASE;
}

} // namespace

// Reads the environment during static initialisation; a later change of the variable is picked up
// only through ResetSettings.
std::string SaveLoad::encryptionKey = StartKey();
bool SaveLoad::encryption = true;
bool SaveLoad::debug = false;
std::string SaveLoad::filePath;
std::string SaveLoad::fileExt = ".txt";

std::string SaveLoad::DefaultEncryptionKey() { return DEADLINE_SAVE_PASSPHRASE; }

void SaveLoad::ResetSettings() {
    HeldBack().clear();
    encryptionKey = StartKey();
    encryption = true;
    debug = false;
    filePath.clear();
    fileExt = ".txt";
}

std::string SaveLoad::GetFilePath(const std::string& identify) {
    const std::string& folder = filePath.empty() ? engine::Application::persistentDataPath() : filePath;
    return engine::FileUtil::Join(folder, identify + fileExt);
}

bool SaveLoad::SaveString(const std::string& identify, const std::string& content) {
    std::string path = GetFilePath(identify);
    if (debug) engine::Log::Info("SaveLoad Save {} to {}", identify, path);
    // Checked before any enciphering. The key is the full path, so the same identity under another
    // filePath or fileExt is not held. The flag turns true at the first refusal, which keeps
    // repeated saves from logging the error again.
    if (auto held = HeldBack().find(path); held != HeldBack().end()) {
        if (!held->second) {
            engine::Log::Error("SaveLoad: {} is not saved, now or later in this session: the file there could not "
                               "be read nor moved aside, and may hold the player's progress",
                               path);
            held->second = true;
        }
        return false;
    }
    std::string stored = content;
    if (encryption) {
        stored = Encrypt(content);
        // Empty can only mean failure here, because even an empty content yields an envelope with
        // header, salt and a padding block.
        if (stored.empty()) {
            engine::Log::Error("SaveLoad: {} not saved: the cipher failed", path);
            return false;
        }
    }
    stored += '\n';
    std::string error;
    if (!engine::FileUtil::WriteFileAtomic(path, stored, &error)) {
        engine::Log::Error("SaveLoad: {} not saved: {}", path, error);
        return false;
    }
    return true;
}

std::optional<std::string> SaveLoad::LoadString(const std::string& identify) {
    std::string path = GetFilePath(identify);
    if (debug) engine::Log::Info("SaveLoad Load {} From {}", identify, path);
    // a save cut short by a kill leaves its temporary beside the file
    engine::FileUtil::RemoveStaleTemporaries(path);
    if (!engine::FileUtil::Exists(path)) {
        if (debug) engine::Log::Info("File not Exists {}", path);
        return std::nullopt;
    }
    std::optional<std::string> content = engine::FileUtil::ReadFile(path);
    if (!content) {
        // the player's progress may still be in there: it is moved out of the next save's way
        SetAsideDamaged(identify, std::string("cannot be read: ") + std::strerror(errno));
        return std::nullopt;
    }
    if (!encryption) return content;
    if (debug) engine::Log::Info("Decrypt: {}", *content);
    Envelope::Opened opened = Envelope::Decrypt(*content, encryptionKey);
    // Only Damaged moves the file. NotEnveloped, an empty file for instance, falls through and
    // returns an empty text rather than nullopt, and the file stays where it is.
    if (opened.status == Envelope::Opened::Status::Damaged) {
        SetAsideDamaged(identify, opened.reason);
        return std::nullopt;
    }
    if (debug) engine::Log::Info("ClearText: {}", opened.text);
    // The explicit move is needed: a member of a local object is not moved implicitly on return.
    return std::move(opened.text);
}

void SaveLoad::DeleteString(const std::string& identify) {
    std::string path = GetFilePath(identify);
    if (!engine::FileUtil::Exists(path)) {
        if (debug) engine::Log::Info("File not Exists {}", path);
        return;
    }
    if (std::remove(path.c_str()) != 0) engine::Log::Error("SaveLoad: {} cannot be deleted", path);
}

std::string SaveLoad::Encrypt(const std::string& clearText) {
    std::string result = Envelope::Encrypt(clearText, encryptionKey);
    if (debug) {
        engine::Log::Info("Encrypt: {}", clearText);
        engine::Log::Info("CipherText: {}", result);
    }
    return result;
}

// Works on the text alone and drops the status, so a caller cannot tell a damaged envelope from an
// enciphered empty text.
std::string SaveLoad::Decrypt(const std::string& cipherText) {
    Envelope::Opened opened = Envelope::Decrypt(cipherText, encryptionKey);
    if (debug) {
        engine::Log::Info("Decrypt: {}", cipherText);
        engine::Log::Info("ClearText: {}", opened.text);
    }
    return std::move(opened.text);
}

bool SaveLoad::SetAsideDamaged(const std::string& identify, const std::string& reason) {
    std::string path = GetFilePath(identify);
    std::string aside = engine::FileUtil::SetAside(path);
    if (aside.empty()) {
        // emplace leaves an existing entry alone, so another failed load does not reset a refusal
        // already logged.
        HeldBack().emplace(path, false);
        engine::Log::Warning("SaveLoad: {} is damaged ({}) and could not be moved aside; a new record starts and is "
                             "not saved over it",
                             path, reason);
        return false;
    }
    engine::Log::Warning("SaveLoad: {} is damaged ({}); kept as {}, a new record starts", path, reason, aside);
    return true;
}

// A function-local static is built at first use, so it does not depend on the order of static
// initialisation.
std::map<std::string, bool>& SaveLoad::HeldBack() {
    static std::map<std::string, bool> held;
    return held;
}

} // namespace game
