// `deadline record show|path`, run as the real executable.

#include "TempDataDir.h"

#include "game/data/PlayerData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace {

// status stays -1 when the command could not be started or did not exit normally, which keeps
// those cases apart from the exit codes 0 and 1.
struct Result {
    int status = -1;
    std::string out;
};

Result Deadline(const std::string& args) {
    Result r;
    // The shell splits args at blanks, so one string can carry several arguments. Error output is
    // dropped, and out holds standard output alone.
    std::string cmd = std::string(DEADLINE_EXECUTABLE) + " " + args + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // The output is read to its end first, so the child cannot block on a full pipe. pclose
    // returns a wait status, from which the exit code has to be unpacked.
    int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

TEST(RecordCommand, ShowsTheStoredRecordAndLeavesBadFilesAlone) {
    testing_support::TempDataDir dir;
    const std::string file = game::SaveLoad::GetFilePath("PlayerData");
    EXPECT_EQ(Deadline("--data-dir " + dir.path + " record path").out, file + "\n");
    EXPECT_EQ(Deadline("--data-dir " + dir.path + " record show").status, 1) << "no record yet";

    game::PlayerData p;
    p.name = "Zoë";
    p.money = 77;
    p.Save();
    // This process saved the record and another one shows it, so both must agree on folder, file
    // name and stored form.
    Result shown = Deadline("--data-dir " + dir.path + " record show");
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, p.ToJson() + "\n");

    std::ofstream(file) << "damaged\n";
    // Loading through Data would move a damaged file aside; this command reports failure and
    // leaves the file under its own name.
    EXPECT_EQ(Deadline("--data-dir " + dir.path + " record show").status, 1);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"PlayerData.txt"});
}

TEST(RecordCommand, GlobalOptionsGoBeforeOrAfterTheSubCommand) {
    testing_support::TempDataDir dir;
    const std::string expected = game::SaveLoad::GetFilePath("PlayerData") + "\n";
    for (const std::string& args : {"--data-dir " + dir.path + " record path", "record --data-dir " + dir.path + " path",
                                   "record path --data-dir " + dir.path, "record show --data-dir " + dir.path}) {
        SCOPED_TRACE(args);
        Result r = Deadline(args);
        if (args.starts_with("record show")) {
            EXPECT_EQ(r.status, 1) << "no record in the given folder yet";
            continue;
        }
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
    }
    EXPECT_NE(Deadline("record path --no-such-option").status, 0) << "unknown options are still refused";
}
