#pragma once
// Texts stored under a short identity, one file each in the data folder, enciphered
// with the envelope of Envelope.h. Main thread only; every call opens and closes its file.

#include "game/data/Envelope.h"

#include <map>
#include <optional>
#include <string>

namespace game {

class SaveLoad {
public:
    // Process-wide settings, fixed at start.

    /// the envelope's pass phrase: $DEADLINE_SAVE_PASSPHRASE, else the build's
    /// DEADLINE_SAVE_PASSPHRASE setting. Files and the leaderboard only read with the value
    /// that wrote them. Never logged.
    static std::string encryptionKey;
    /// encipher on save, decipher on load
    static bool encryption;
    /// log every call (the clear texts included, never the pass phrase)
    static bool debug;
    /// folder of all files; "" means the application's data folder
    static std::string filePath;
    static std::string fileExt;

    /// Replaces the file of `identify` with `content` (enciphered when `encryption`) and a
    /// line break. The replacement is atomic: a crash or a full disk leaves the old file.
    /// False, with one log line, when nothing was written.
    static bool SaveString(const std::string& identify, const std::string& content);
    /// The stored text; nullopt when there is no file, or when it was damaged or could not
    /// be read (it is then kept aside, see SetAsideDamaged). Without `encryption` the text comes back as read,
    /// trailing line break included.
    static std::optional<std::string> LoadString(const std::string& identify);
    /// Deletes the file if there is one.
    static void DeleteString(const std::string& identify);
    /// folder + "/" + identify + fileExt
    static std::string GetFilePath(const std::string& identify);

    /// the envelope's base64 text under encryptionKey
    static std::string Encrypt(const std::string& clearText);
    /// the clear text; "" when `cipherText` has no envelope or is damaged
    static std::string Decrypt(const std::string& cipherText);

    /// Moves a file that cannot be read to "<file>.damaged-<UTC timestamp>" so that the
    /// player's progress is not overwritten by the next save; one warning line says why.
    /// When it cannot be moved, SaveString refuses that file for the rest of the process
    /// (one error line at the first refusal) and this returns false.
    static bool SetAsideDamaged(const std::string& identify, const std::string& reason);

    /// restores the settings above to their start values (tests, tools); forgets the
    /// files held back from saving
    static void ResetSettings();

    /// the build's pass phrase, before the environment override
    static std::string DefaultEncryptionKey();

private:
    /// files that must not be saved over, by path; true once the refusal was logged
    static std::map<std::string, bool>& HeldBack();
};

} // namespace game
