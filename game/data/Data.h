#pragma once
// Persisted records. Every record is saved whole under its own type name through
// SaveLoad; the one record of the game is the player record, Data::Player().

#include "game/data/RecordJson.h"
#include "game/data/SaveLoad.h"

#include <optional>
#include <string>
#include <string_view>

namespace game {

class PlayerData;

class Data {
public:
    virtual ~Data() = default;

    /// The player record of the process: read from the data folder on first use, then
    /// changed in place by everyone and never reloaded. Main thread only.
    static PlayerData& Player();

    /// Writes this record whole, at once (the file is replaced atomically). Failures are
    /// logged, never reported: the record in memory stays as it is.
    void Save() const;

    /// Reads the record of type T stored under T::typeName. No file, an empty text or a
    /// text without an envelope give a record with constructor defaults; a damaged file
    /// is kept aside (one log line) and a record with defaults is returned too.
    template <class T>
    static T Load();

    bool operator==(const Data&) const = default;

protected:
    Data() = default;
    Data(const Data&) = default;
    Data& operator=(const Data&) = default;

    /// the storage identity: the type's name without namespace
    virtual std::string_view TypeName() const = 0;
    virtual std::string ToJson() const = 0;

private:
    static bool IsBlank(std::string_view text);
};

template <class T>
T Data::Load() {
    const std::string identify(T::typeName);
    std::optional<std::string> text = SaveLoad::LoadString(identify);
    if (!text || IsBlank(*text)) return T{};
    T record;
    try {
        ReadRecord(*text, record);
    } catch (const RecordFormatError& e) {
        SaveLoad::SetAsideDamaged(identify, e.what());
        return T{};
    }
    return record;
}

} // namespace game
