// `deadline record show|path`: the player record of the data folder, for support and
// debugging. Reading never moves or rewrites the file, damaged or not.

#include "app/Commands.h"
#include "engine/core/FileUtil.h"
#include "game/data/Envelope.h"
#include "game/data/PlayerData.h"
#include "game/data/SaveLoad.h"

#include <cstdio>
#include <iostream>

namespace {

// Takes the stored bytes through deciphering and then parsing, and stops at the first stage that
// fails with status 1 and the reason on stderr. Stdout carries nothing but the JSON of a record
// that parsed, so the output can be piped into another tool.
int ShowRecord() {
    using game::SaveLoad;
    const std::string path = SaveLoad::GetFilePath(std::string(game::PlayerData::typeName));
    std::optional<std::string> stored = engine::FileUtil::ReadFile(path);
    if (!stored) {
        std::cerr << "no player record at " << path << "\n";
        return 1;
    }
    // With encryption switched off the bytes of the file are the record text as they stand, so
    // this copy goes straight to the parser.
    std::string clear = *stored;
    if (SaveLoad::encryption) {
        game::Envelope::Opened opened = game::Envelope::Decrypt(*stored, SaveLoad::encryptionKey);
        if (opened.status == game::Envelope::Opened::Status::Damaged) {
            std::cerr << path << " cannot be deciphered: " << opened.reason << "\n";
            return 1;
        }
        if (opened.status == game::Envelope::Opened::Status::NotEnveloped) {
            std::cerr << path << " holds no enciphered record; the game starts a new one\n";
            return 1;
        }
        // Moved, since opened is not used again; a damaged or unenveloped file has already
        // returned above.
        clear = std::move(opened.text);
    }
    game::PlayerData record;
    try {
        game::ReadRecord(clear, record);
    } catch (const game::RecordFormatError& e) {
        std::cerr << path << " is not a player record: " << e.what() << "\n";
        return 1;
    }
    std::cout << record.ToJson() << "\n";
    return 0;
}

deadline::app::Command record{"record", "Player record tools", [](CLI::App& sub) {
    sub.require_subcommand(1);
    sub.add_subcommand("show", "Print the player record of the data folder as JSON")->callback([] {
        // sub-command callbacks run inside the parse, before main applies the options
        deadline::app::ApplyGlobalOptions();
        // A CLI11 callback returns nothing, so the status travels through this shared value
        // instead.
        deadline::app::ExitStatus() = ShowRecord();
    });
    sub.add_subcommand("path", "Print the path of the player record file")->callback([] {
        deadline::app::ApplyGlobalOptions();
        std::cout << game::SaveLoad::GetFilePath(std::string(game::PlayerData::typeName)) << "\n";
    });
}};

} // namespace
