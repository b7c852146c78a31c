// The envelope decoder against arbitrary stored or posted text: it must never crash,
// and whatever it opens must seal and open again to the same text.

#include "game/data/Envelope.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Envelope = game::Envelope;
    static const std::string pass = "fuzz pass phrase";
    std::string_view input(reinterpret_cast<const char*>(data), size);

    Envelope::Opened opened = Envelope::Decrypt(input, pass);
    if (opened.status == Envelope::Opened::Status::Ok) {
        Envelope::Opened again = Envelope::Decrypt(Envelope::Encrypt(opened.text, pass), pass);
        if (again.status != Envelope::Opened::Status::Ok || again.text != opened.text) std::abort();
    } else if (!opened.text.empty()) {
        std::abort();
    }

    // base64 both ways over the raw bytes
    std::optional<std::string> back = Envelope::Base64Decode(Envelope::Base64Encode(input));
    if (!back || *back != input) std::abort();
    return 0;
}
