#pragma once
// The cipher envelope of the save file and of the posted challenge log: OpenSSL's
// "Salted__" format as `openssl enc -aes-256-cbc -md md5 -a -A` writes it (key and IV
// from EVP_BytesToKey with MD5 and one iteration, AES-256-CBC with PKCS#7 padding,
// standard base64 on one line).

#include <optional>
#include <string>
#include <string_view>

namespace game::Envelope {

/// The base64 envelope of `clearText` under a new random salt; "" only when the cipher
/// itself failed (no random bytes).
std::string Encrypt(std::string_view clearText, std::string_view passPhrase);

struct Opened {
    enum class Status {
        Ok,
        /// empty, or no "Salted__" header: reads as the empty text
        NotEnveloped,
        /// bad base64, truncated data, bad padding (a wrong pass phrase)
        Damaged,
    };
    Status status = Status::NotEnveloped;
    /// the clear text (a leading byte-order mark dropped); empty unless Ok
    std::string text;
    /// why it was damaged, for the log; never holds the pass phrase
    std::string reason;
};

/// Opens an envelope; white space in the base64 text (a trailing line break) is ignored.
Opened Decrypt(std::string_view base64Text, std::string_view passPhrase);

/// standard alphabet, "=" padding, no line breaks
std::string Base64Encode(std::string_view bytes);
/// nullopt for characters outside the alphabet or bad padding; white space is skipped
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace game::Envelope
