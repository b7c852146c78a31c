/*
 * Turns text into a base64 envelope under a pass phrase and back. The raw bytes are the magic, an
 * 8-byte salt and AES-256-CBC ciphertext, the layout of salted "openssl enc" output. Encrypt and
 * Decrypt both get key and IV from DeriveKey, so changing the derivation or the layout makes
 * existing envelopes unreadable. Encrypt reports failure as an empty string, Decrypt through the
 * status and reason of Opened.
 */
#include "game/data/Envelope.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <memory>

namespace game::Envelope {
namespace {

constexpr std::string_view kMagic = "Salted__";
constexpr size_t kSalt = 8, kBlock = 16, kKey = 32, kIv = 16;

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// MD5 digests are chained until they fill 48 bytes, 32 for the key and then 16 for the IV.
// EVP_BytesToKey returns the key length, hence the comparison with kKey.
bool DeriveKey(std::string_view pass, const unsigned char* salt, unsigned char* key, unsigned char* iv) {
    return EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), salt, reinterpret_cast<const unsigned char*>(pass.data()),
                          static_cast<int>(pass.size()), 1, key, iv) == static_cast<int>(kKey);
}

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string Base64Encode(std::string_view bytes) {
    // Four characters for every three bytes begun: 32 bytes give 4 * 11 = 44. EVP_EncodeBlock also
    // writes a terminating zero, which falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0, symbols = 0, padding = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        if (padding > 0) return std::nullopt; // data after the padding
        int v = Base64Value(c);
        if (v < 0) return std::nullopt;
        ++symbols;
        // For "TQ==", T is 19 and Q is 16, so acc becomes 19 * 64 + 16 = 1232 with 12 bits; 1232
        // >> 4 is 77, the letter M, and 4 bits are left over.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    if (symbols % 4 != 0 || padding > 2) return std::nullopt;
    // the padding must match the leftover bits: 1 "=" leaves 2 bits, 2 leave 4
    if ((padding == 1 && bits != 2) || (padding == 2 && bits != 4) || (padding == 0 && bits != 0))
        return std::nullopt;
    return out;
}

std::string Encrypt(std::string_view clearText, std::string_view passPhrase) {
    // A fresh salt makes equal texts encrypt differently; it is stored in the envelope because
    // Decrypt needs it to derive the same key.
    std::array<unsigned char, kSalt> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return "";
    unsigned char key[kKey], iv[kIv];
    if (!DeriveKey(passPhrase, salt.data(), key, iv)) return "";

    // Padding adds 1 to 16 bytes, so one spare block is enough: 16 bytes of text become 32 of
    // ciphertext. The resize below cuts what was not used.
    std::string raw(kMagic.size() + kSalt + clearText.size() + kBlock, '\0');
    std::memcpy(raw.data(), kMagic.data(), kMagic.size());
    std::memcpy(raw.data() + kMagic.size(), salt.data(), kSalt);
    auto* out = reinterpret_cast<unsigned char*>(raw.data() + kMagic.size() + kSalt);

    CipherCtx c;
    int n1 = 0, n2 = 0;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_cbc(), nullptr, key, iv) != 1 ||
        EVP_EncryptUpdate(c.ctx, out, &n1, reinterpret_cast<const unsigned char*>(clearText.data()),
                          static_cast<int>(clearText.size())) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, out + n1, &n2) != 1)
        return "";
    raw.resize(kMagic.size() + kSalt + static_cast<size_t>(n1 + n2));
    return Base64Encode(raw);
}

Opened Decrypt(std::string_view base64Text, std::string_view passPhrase) {
    Opened r;
    auto damaged = [&](std::string why) {
        r.status = Opened::Status::Damaged;
        r.reason = std::move(why);
        return r;
    };
    std::optional<std::string> raw = Base64Decode(base64Text);
    if (!raw) return damaged("not base64");
    std::string_view data(*raw);
    // Compares only as much of the magic as the data has, so data cut to "Salt" is reported as
    // damaged, not as text without an envelope.
    size_t head = std::min(data.size(), kMagic.size());
    if (data.empty() || data.substr(0, head) != kMagic.substr(0, head)) {
        r.status = Opened::Status::NotEnveloped;
        return r;
    }
    // The shortest envelope is 8 + 8 + 16 = 32 bytes, since even an empty text is padded to a full
    // block.
    if (data.size() < kMagic.size() + kSalt + kBlock || (data.size() - kMagic.size() - kSalt) % kBlock != 0)
        return damaged("truncated envelope");

    unsigned char key[kKey], iv[kIv];
    const auto* salt = reinterpret_cast<const unsigned char*>(data.data() + kMagic.size());
    if (!DeriveKey(passPhrase, salt, key, iv)) return damaged("key derivation failed");
    std::string_view body = data.substr(kMagic.size() + kSalt);
    std::string clear(body.size() + kBlock, '\0');
    auto* out = reinterpret_cast<unsigned char*>(clear.data());
    CipherCtx c;
    int n1 = 0, n2 = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_cbc(), nullptr, key, iv) != 1 ||
        EVP_DecryptUpdate(c.ctx, out, &n1, reinterpret_cast<const unsigned char*>(body.data()),
                          static_cast<int>(body.size())) != 1)
        return damaged("cipher failed");
    // The update call holds back the last block; this one releases it once its padding checks out.
    if (EVP_DecryptFinal_ex(c.ctx, out + n1, &n2) != 1) return damaged("bad padding (wrong pass phrase?)");
    clear.resize(static_cast<size_t>(n1 + n2));
    // Drops a UTF-8 byte order mark, so that the text starts with its content.
    if (clear.starts_with("\xEF\xBB\xBF")) clear.erase(0, 3);
    r.status = Opened::Status::Ok;
    r.text = std::move(clear);
    return r;
}

} // namespace game::Envelope
