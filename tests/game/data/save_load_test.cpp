/*
 * Tests the storage of records from the cipher envelope upwards: enciphering text, saving and
 * loading whole records, and what is on disk after something went wrong. The Envelope tests call
 * encryption and base64 directly, while the SaveFile tests go through SaveLoad and Data in an
 * empty folder of their own. SaveLoad's settings are static and some tests change them; the folder
 * object resets them when it is built and again when it goes. Writes are broken off in forked
 * children, so the test process lives on to inspect the result.
 */
#include "TempDataDir.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "game/data/Envelope.h"
#include "game/data/PlayerData.h"
#include "game/data/SaveLoad.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using game::Data;
using game::PlayerData;
using game::SaveLoad;
namespace Envelope = game::Envelope;
using Status = Envelope::Opened::Status;

namespace {

// Has to equal the phrase SaveLoad falls back on when the environment sets none, since tests
// encipher files with it and then load them through SaveLoad. The test of the environment variable
// compares the two.
const std::string kPass = "Rp7#Lw2%Qd9!Zx4&Nv6^Tb3*Hs8+Km";

void WriteText(const std::string& path, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text can be read back
    // as soon as this returns.
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be read gives a text that no test expects, so a comparison fails with a
// readable message.
std::string ReadText(const std::string& path) { return engine::FileUtil::ReadFile(path).value_or("<missing>"); }

/// runs `openssl enc` with the pass phrase handed over in the environment, not on the command line
bool OpenSsl(const std::string& args) {
    ::setenv("DEADLINE_TEST_PASS", kPass.c_str(), 1);
    // These options spell out the envelope: AES-256 in CBC mode, key and IV derived from phrase
    // and salt with MD5, and base64 on a single line.
    std::string cmd = "openssl enc -aes-256-cbc -md md5 -a -A -pass env:DEADLINE_TEST_PASS " + args + " 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

bool HaveOpenSsl() { return std::system("command -v openssl >/dev/null 2>&1") == 0; }

PlayerData SampleRecord() {
    PlayerData p;
    p.name = "Renée";
    p.money = 1234;
    PlayerData::VehicleData v;
    v.name = "Golf";
    v.attributeList = {{game::VehicleAttributeType::Fuel, 2}};
    v.nowChallenge.totalMeter = 180.5f;
    p.vehicleList.push_back(v);
    return p;
}

class SaveFile : public ::testing::Test {
protected:
    testing_support::TempDataDir dir;
    // Worked out anew on each call, because tests switch to another folder or file extension and
    // the path follows both.
    std::string file() const { return SaveLoad::GetFilePath("PlayerData"); }
};

} // namespace

TEST(Envelope, RoundTripsWithAFreshSaltEachTime) {
    const std::string text = R"({"name":"Zoë","x":[1,2,3]})";
    std::string a = Envelope::Encrypt(text, kPass), b = Envelope::Encrypt(text, kPass);
    EXPECT_NE(a, b);
    for (const std::string& c : {a, b}) {
        EXPECT_EQ(c.find_first_of("\n\r "), std::string::npos);
        // The output holds no line break itself, but one at the end has to be accepted, since
        // saved files end with one.
        auto opened = Envelope::Decrypt(c + "\n", kPass);
        EXPECT_EQ(opened.status, Status::Ok);
        EXPECT_EQ(opened.text, text);
    }
    std::string empty = Envelope::Encrypt("", kPass);
    // Eight bytes of header, eight of salt and one 16-byte block of padding make 32 bytes, and
    // base64 turns these into 11 groups of four characters.
    EXPECT_EQ(empty.size(), 44u);
    EXPECT_EQ(Envelope::Base64Decode(empty)->substr(0, 8), "Salted__");
    EXPECT_EQ(Envelope::Decrypt(empty, kPass).status, Status::Ok);
}

TEST(Envelope, TellsMissingEnvelopesFromDamagedOnes) {
    // The 33 bytes are padded to 48 and follow 16 bytes of header and salt, so raw is 64 bytes
    // long. Its base64 ends in two "=", and cutting off one leaves the padding incomplete.
    std::string good = Envelope::Encrypt("hello world, a text of two blocks", kPass);
    std::string raw = *Envelope::Base64Decode(good);
    struct Case {
        std::string name, input;
        Status status;
    };
    // Nothing at all, or base64 of something without the header, counts as not enveloped. Text
    // that is not base64, or that starts like the header and then breaks off, counts as damaged.
    // The difference matters on loading: a damaged file is moved aside, one without an envelope
    // stays.
    const Case cases[] = {
        {"empty", "", Status::NotEnveloped},
        {"only white space", " \n", Status::NotEnveloped},
        {"no header", Envelope::Base64Encode("just some clear text"), Status::NotEnveloped},
        {"not base64", "@@@@", Status::Damaged},
        {"bad base64 padding", good.substr(0, good.size() - 1), Status::Damaged},
        {"header only", Envelope::Base64Encode("Salted__"), Status::Damaged},
        {"header cut short", Envelope::Base64Encode("Salt"), Status::Damaged},
        {"no cipher block", Envelope::Base64Encode(raw.substr(0, 16)), Status::Damaged},
        {"partial block", Envelope::Base64Encode(raw.substr(0, raw.size() - 3)), Status::Damaged},
        {"wrong pass phrase", Envelope::Encrypt("hello", "another phrase"), Status::Damaged},
    };
    for (const Case& c : cases) {
        auto opened = Envelope::Decrypt(c.input, kPass);
        EXPECT_EQ(opened.status, c.status) << c.name;
        // A failure hands out no partial text, and Damaged comes with a reason as well.
        EXPECT_EQ(opened.text, "") << c.name;
        if (c.status == Status::Damaged) {
            EXPECT_FALSE(opened.reason.empty()) << c.name;
        }
    }
}

TEST(Envelope, Base64MatchesTheStandardAlphabet) {
    // The length is given because a C string would end at the zero byte. The first three bytes
    // encode to +/+/, the two characters in which the standard alphabet differs from the URL-safe
    // one.
    const std::string bytes("\xfb\xff\xbf\x00\x01", 5);
    EXPECT_EQ(Envelope::Base64Encode(bytes), "+/+/AAE=");
    EXPECT_EQ(*Envelope::Base64Decode("+/+/\nAAE=\n"), bytes);
    EXPECT_EQ(*Envelope::Base64Decode("TWE="), "Ma");
    EXPECT_EQ(*Envelope::Base64Decode("TQ=="), "M");
    // These fail for a length that is not a multiple of four, misplaced or surplus padding, data
    // after the padding, and a "-" from the URL-safe alphabet.
    for (const char* bad : {"TWE", "TQ=", "TQ===", "T=Q=", "TWE=TWE=", "TW-="}) EXPECT_FALSE(Envelope::Base64Decode(bad)) << bad;
}

TEST(Envelope, InteroperatesWithTheOpenSslCommandLine) {
    if (!HaveOpenSsl()) GTEST_SKIP() << "openssl command not installed";
    testing_support::TempDataDir dir;
    const std::string clear = R"({"guid":"x","playerName":"Zoë ☃","totalMeter":0.1})";
    const std::string in = dir.path + "/clear.txt", enc = dir.path + "/enc.txt", out = dir.path + "/out.txt";

    // Each direction is checked against the other program, since a mistake made alike in Encrypt
    // and Decrypt would still pass a round trip.
    WriteText(in, clear);
    ASSERT_TRUE(OpenSsl("-salt -in " + in + " -out " + enc));
    auto opened = Envelope::Decrypt(ReadText(enc), kPass);
    ASSERT_EQ(opened.status, Status::Ok);
    EXPECT_EQ(opened.text, clear);

    WriteText(enc, Envelope::Encrypt(clear, kPass) + "\n");
    ASSERT_TRUE(OpenSsl("-d -in " + enc + " -out " + out));
    EXPECT_EQ(ReadText(out), clear);
}

TEST_F(SaveFile, NoFileGivesANewRecordAndWritesNothing) {
    PlayerData p = Data::Load<PlayerData>();
    EXPECT_EQ(p.money, 490);
    EXPECT_EQ(p.guid.size(), 36u);
    // Loading stores nothing, so a second load starts another new record with a guid of its own.
    EXPECT_NE(Data::Load<PlayerData>().guid, p.guid);
    EXPECT_TRUE(dir.Files().empty());
}

TEST_F(SaveFile, SavedRecordLoadsBackAndKeepsItsGuid) {
    PlayerData p = SampleRecord();
    p.Save();
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"PlayerData.txt"});
    std::string stored = ReadText(file());
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back(), '\n');
    // The first line break is also the last character, so the file is a single line.
    EXPECT_EQ(stored.find('\n'), stored.size() - 1);
    EXPECT_EQ(stored.find("Ren"), std::string::npos) << "the file should be enciphered";
    EXPECT_EQ(SaveLoad::Decrypt(stored), p.ToJson());

    PlayerData back = Data::Load<PlayerData>();
    EXPECT_EQ(back, p);
    EXPECT_EQ(Data::Load<PlayerData>().guid, p.guid);
}

TEST_F(SaveFile, OpenSslWrittenFileLoads) {
    if (!HaveOpenSsl()) GTEST_SKIP() << "openssl command not installed";
    PlayerData p = SampleRecord();
    WriteText(dir.path + "/clear.json", p.ToJson());
    ASSERT_TRUE(OpenSsl("-salt -in " + dir.path + "/clear.json -out " + file()));
    EXPECT_EQ(Data::Load<PlayerData>(), p);
}

TEST_F(SaveFile, WithoutEncryptionTheFileIsTheJsonAndALineBreak) {
    SaveLoad::encryption = false;
    PlayerData p = SampleRecord();
    p.Save();
    EXPECT_EQ(ReadText(file()), p.ToJson() + "\n");
    // LoadString hands back the stored text with its line break, which the record reader must
    // accept as trailing white space.
    EXPECT_EQ(SaveLoad::LoadString("PlayerData"), p.ToJson() + "\n");
    EXPECT_EQ(Data::Load<PlayerData>(), p);
}

TEST_F(SaveFile, DamagedFileIsKeptAsideAndANewRecordStarts) {
    struct Case {
        std::string name, content;
    };
    // The first two are no valid envelopes, while the last two open and fail only when the record
    // is read. Both ways have to end alike: one log line, the file moved aside, a new record.
    const Case cases[] = {
        {"bad base64", "%%% not base64 %%%\n"},
        {"truncated", Envelope::Base64Encode("Salted__12345678abc") + "\n"},
        {"wrong pass phrase", Envelope::Encrypt(SampleRecord().ToJson(), "another phrase") + "\n"},
        {"invalid JSON", Envelope::Encrypt(R"({"money":)", kPass) + "\n"},
        {"wrong type", Envelope::Encrypt(R"({"money":"many"})", kPass) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Building a second folder redirects the data path, so file() now points into fresh and
        // each case starts with no files.
        testing_support::TempDataDir fresh;
        WriteText(file(), c.content);
        engine::Log::Capture log;
        PlayerData p = Data::Load<PlayerData>();
        EXPECT_EQ(p.money, 490);
        EXPECT_EQ(log.Count("damaged"), 1);
        EXPECT_FALSE(log.Contains(kPass));
        std::vector<std::string> files = fresh.Files();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(files[0].starts_with("PlayerData.txt.damaged-")) << files[0];
        EXPECT_EQ(ReadText(fresh.path + "/" + files[0]), c.content);

        // the next save writes a new file and leaves the damaged one alone
        p.Save();
        // Two files: the one moved aside and the newly saved PlayerData.txt.
        EXPECT_EQ(fresh.Files().size(), 2u);
        EXPECT_EQ(Data::Load<PlayerData>().guid, p.guid);
    }
}

TEST_F(SaveFile, TextWithoutEnvelopeReadsAsEmptyAndIsNotKeptAside) {
    WriteText(file(), Envelope::Base64Encode(R"({"money":5})") + "\n");
    EXPECT_EQ(SaveLoad::LoadString("PlayerData"), "");
    // 490 and not 5: with encryption on, clear JSON is not taken as a record even when it is
    // valid.
    EXPECT_EQ(Data::Load<PlayerData>().money, 490);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"PlayerData.txt"});
}

TEST_F(SaveFile, FullDiskDuringASaveLeavesTheOldRecord) {
    PlayerData old = SampleRecord();
    old.Save();
    PlayerData big = old;
    big.name.assign(100000, 'n');
    // The child gets a copy of the memory, data path included. The limit and the signal setting it
    // changes are its own, so the parent can load normally afterwards.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // the file size limit makes the write fail half way, as a full disk would
        ::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is far less than the name of 100000 letters needs. With SIGXFSZ ignored, the
        // write returns an error instead of ending the process, so the error handling in Save gets
        // to run.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child leaves through _exit after this, which runs no destructors: its copy of dir
        // would otherwise remove the folder that the parent still needs.
        big.Save();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(Data::Load<PlayerData>(), old);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"PlayerData.txt"}) << "no temporary file is left behind";
}

TEST_F(SaveFile, SaveKilledAtAnyMomentLeavesALoadableRecord) {
    PlayerData a = SampleRecord(), b = SampleRecord();
    // Long names keep the writer busy for longer, so a kill is more likely to strike in the middle
    // of a write. A file mixed from both records would equal neither.
    a.name.assign(200000, 'a');
    b.name.assign(200000, 'b');
    a.Save();
    for (int i = 0; i < 20; ++i) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no way out: SIGKILL ends the child without any cleanup, so a
            // half-written temporary can remain. The delay grows from 300 to 8850 microseconds
            // over the 20 rounds, to strike at different points.
            for (;;) {
                b.Save();
                a.Save();
            }
        }
        ::usleep(static_cast<useconds_t>(300 + i * 450));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        engine::Log::Capture log;
        // The child has been killed and waited for, so its process id is no longer in use and
        // loading can tell that the temporary named after it is a leftover.
        PlayerData back = Data::Load<PlayerData>();
        EXPECT_TRUE(back == a || back == b) << "round " << i;
        EXPECT_FALSE(log.Contains("damaged")) << "round " << i;
        EXPECT_EQ(dir.Files(), std::vector<std::string>{"PlayerData.txt"})
            << "round " << i << ": the killed writer's temporary is removed on loading";
    }
    // a temporary of a writer that still runs (ours, or the one that started us) stays
    const std::string mine = file() + ".tmp-" + std::to_string(::getpid());
    const std::string parents = file() + ".tmp-" + std::to_string(::getppid());
    WriteText(mine, "x");
    WriteText(parents, "x");
    Data::Load<PlayerData>();
    EXPECT_TRUE(engine::FileUtil::Exists(mine));
    EXPECT_TRUE(engine::FileUtil::Exists(parents));
}

TEST_F(SaveFile, AFileThatCannotBeReadIsNeverSavedOver) {
    // A folder in the file's place cannot be read, even by root (for whom no permission
    // bit stops a read): it stands for a file behind an I/O error.
    {
        testing_support::TempDataDir fresh;
        std::filesystem::create_directory(file());
        // Something inside the folder lets the test see at the end that it was moved as a whole,
        // with its content.
        WriteText(file() + "/progress", "the player's");
        engine::Log::Capture log;
        PlayerData p = Data::Load<PlayerData>();
        EXPECT_EQ(p.money, 490) << "a new record";
        EXPECT_EQ(log.Count("cannot be read"), 1);
        std::vector<std::string> files = fresh.Files();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(files[0].starts_with("PlayerData.txt.damaged-")) << files[0];
        // Moving the folder aside has freed the name, so this save goes through as usual.
        p.Save();
        EXPECT_EQ(Data::Load<PlayerData>().guid, p.guid);
        EXPECT_EQ(ReadText(fresh.path + "/" + files[0] + "/progress"), "the player's") << "kept aside untouched";
    }
    // When it cannot even be moved aside (here its aside name would be too long for the
    // file system), every save of it is refused with one log line.
    {
        testing_support::TempDataDir fresh;
        // Set after fresh is built, because its constructor resets the settings. The file name
        // comes to 10 + 231 = 241 characters, which fits the common limit of 255; ".damaged-"
        // makes it 250, and what follows that takes it over.
        SaveLoad::fileExt = "." + std::string(230, 'x');
        std::filesystem::create_directory(file());
        engine::Log::Capture log;
        PlayerData p = Data::Load<PlayerData>();
        EXPECT_EQ(log.Count("could not be moved aside"), 1);
        p.Save();
        p.Save();
        EXPECT_EQ(log.Count("is not saved, now or later"), 1);
        EXPECT_EQ(fresh.Files().size(), 1u) << "not even a temporary was written";
        EXPECT_TRUE(std::filesystem::is_directory(file()));
    }
}

TEST_F(SaveFile, DebugLinesFollowEachCallAndNeverShowThePassPhrase) {
    SaveLoad::debug = true;
    engine::Log::Capture log;
    SaveLoad::DeleteString("Nothing");
    // A missing file gives no value at all, unlike a file without an envelope, which gives an
    // empty string.
    EXPECT_FALSE(SaveLoad::LoadString("Nothing"));
    SaveLoad::SaveString("Note", "clear");
    EXPECT_EQ(SaveLoad::LoadString("Note"), "clear");
    const std::string path = SaveLoad::GetFilePath("Note"), missing = SaveLoad::GetFilePath("Nothing");
    // One line comes from the delete and one from the load.
    EXPECT_EQ(log.Count("File not Exists " + missing), 2);
    EXPECT_TRUE(log.Contains("SaveLoad Save Note to " + path));
    EXPECT_TRUE(log.Contains("SaveLoad Load Note From " + path));
    EXPECT_TRUE(log.Contains("Encrypt: clear"));
    EXPECT_TRUE(log.Contains("CipherText: "));
    EXPECT_TRUE(log.Contains("ClearText: clear"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(kPass), std::string::npos) << line.text;

    SaveLoad::DeleteString("Note");
    EXPECT_FALSE(engine::FileUtil::Exists(path));
    EXPECT_TRUE(dir.Files().empty());
}

TEST_F(SaveFile, PassPhraseComesFromTheEnvironmentWhenSet) {
    EXPECT_EQ(SaveLoad::DefaultEncryptionKey(), kPass);
    ::setenv("DEADLINE_SAVE_PASSPHRASE", "from the environment", 1);
    // The variable is read when the settings are reset, so each change to it here is followed by a
    // reset.
    SaveLoad::ResetSettings();
    EXPECT_EQ(SaveLoad::encryptionKey, "from the environment");
    SaveLoad::SaveString("Note", "x");
    ::unsetenv("DEADLINE_SAVE_PASSPHRASE");
    SaveLoad::ResetSettings();
    EXPECT_EQ(SaveLoad::encryptionKey, kPass);
    engine::Log::Capture log;
    // a wrong phrase leaves valid padding about once in 256 saves, and the text is then noise
    EXPECT_NE(SaveLoad::LoadString("Note"), std::optional<std::string>("x")) << "the build's phrase cannot read it";
}

TEST_F(SaveFile, PlayerIsLoadedOnFirstUseAndNeverReloaded) {
    PlayerData stored = SampleRecord();
    stored.Save();
    // Needs a process in which Data::Player has not been called yet: a record loaded earlier would
    // be returned in place of the one just saved.
    PlayerData& player = Data::Player();
    EXPECT_EQ(player, stored);

    PlayerData other;
    // Puts a record with another guid on disk. A reload would bring in that guid and lose the 10
    // added below, while the record in memory gives 1234 + 10 = 1244.
    other.Save();
    player.money += 10;
    EXPECT_EQ(&Data::Player(), &player);
    EXPECT_EQ(Data::Player().guid, stored.guid);
    EXPECT_EQ(Data::Player().money, 1244);
    // Saving writes the record held in memory over the other one, whatever the file contained in
    // the meantime.
    Data::Player().Save();
    EXPECT_EQ(Data::Load<PlayerData>().money, 1244);
}
