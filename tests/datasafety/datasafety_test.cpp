// No data lost: each program that writes a file a user cares about (the editor saving a
// zone, picbake and flipreel writing a texture, zonetool build writing a zone) is run
// where the write cannot succeed (a read-only directory, a full file system) and must
// leave the file that was there byte for byte as it was, leave no other file behind and
// report the failure as that program does. The same run in a writable directory must
// replace the file, so the setup itself is shown to work.
//
// As root the test mounts small tmpfs file systems of its own (a full one, a read-only
// one); otherwise the read-only directory is one without write permission and the full
// file system cases are skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = read_file(e.path());
    return files;
}

struct Outcome {
    int Code;
    std::string Out, Err;
};

// Runs a shell command in dir with no standard input; captures both outputs.
Outcome run_in(const fs::path& dir, const std::string& command, const fs::path& scratch) {
    fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    std::string line = "cd '" + dir.string() + "' && " + command + " </dev/null >'" + out.string() +
                       "' 2>'" + err.string() + "'";
    int status = std::system(line.c_str());
    Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
    fs::remove(out), fs::remove(err);
    return r;
}

enum Place { WRITABLE, READ_ONLY, FULL };
const char* place_name(Place p) {
    return p == WRITABLE ? "writable" : p == READ_ONLY ? "read-only" : "full";
}

// What each program is given, the file it writes, and what it says when it cannot.
struct Program {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Inputs; // files in the directory
    std::string Target;                                      // the file it (re)writes
    std::string Command;                                     // run in the directory
    std::string Backup = {}; // the old file kept under this name on success, if any
};

class DataSafety : public ::testing::TestWithParam<Place> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/datasafety.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Scratch = pattern;
        Dir = Scratch / "place";
        fs::create_directory(Dir);
        Root = geteuid() == 0;
        if (GetParam() == FULL && !Root)
            GTEST_SKIP() << "a full file system needs root (to mount a small tmpfs); skipped";
        if (Root && GetParam() != WRITABLE) {
            if (mount("tmpfs", Dir.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
                GTEST_SKIP() << "cannot mount a tmpfs (" << std::strerror(errno) << "); skipped";
            Mounted = true;
        }
    }
    void TearDown() override {
        if (Mounted) umount(Dir.c_str());
        std::error_code ignored;
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(Scratch, ignored);
    }

    // Puts the inputs and the old target in place, then makes writing fail.
    void prepare(const Program& p, const std::string& old_bytes) {
        for (const auto& [name, bytes] : p.Inputs) write_file(Dir / name, bytes);
        write_file(Dir / p.Target, old_bytes);
        if (GetParam() == READ_ONLY) {
            if (Root) {
                ASSERT_EQ(mount("tmpfs", Dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0)
                    << std::strerror(errno);
            } else {
                fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
            }
        } else if (GetParam() == FULL) {
            // Fill every block that is left.
            std::FILE* f = std::fopen((Dir / "filler").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::vector<char> block(4096, 'x');
            while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
            }
            std::fclose(f);
            std::FILE* g = std::fopen((Dir / "filler").c_str(), "ab");
            ASSERT_NE(g, nullptr);
            while (std::fputc('x', g) != EOF && std::fflush(g) == 0) {
            }
            std::fclose(g);
        }
    }

    // Runs the program and checks the outcome for this place.
    void check(const Program& p, const std::string& old_bytes, const std::string& message,
               bool message_on_stderr, int failure_code) {
        prepare(p, old_bytes);
        if (HasFatalFailure()) return;
        std::map<std::string, std::string> before = contents(Dir);
        Outcome r = run_in(Dir, p.Command, Scratch);
        SCOPED_TRACE(std::string(p.Name) + " in a " + place_name(GetParam()) + " directory");
        std::map<std::string, std::string> after = contents(Dir);
        if (GetParam() == WRITABLE) {
            EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
            EXPECT_NE(read_file(Dir / p.Target), old_bytes) << "the file was not replaced";
            after.erase(p.Target), before.erase(p.Target);
            if (!p.Backup.empty()) {
                EXPECT_EQ(after[p.Backup], old_bytes) << "the old file is kept as " << p.Backup;
                after.erase(p.Backup);
            }
            EXPECT_EQ(after, before) << "other files changed";
            return;
        }
        EXPECT_EQ(r.Code, failure_code);
        EXPECT_EQ(message_on_stderr ? r.Err : r.Out, message);
        EXPECT_EQ(message_on_stderr ? r.Out : r.Err, "");
        EXPECT_EQ(read_file(Dir / p.Target), old_bytes) << "the old file changed";
        std::vector<std::string> names_before, names_after;
        for (const auto& [name, bytes] : before) names_before.push_back(name);
        for (const auto& [name, bytes] : after) names_after.push_back(name);
        EXPECT_EQ(names_after, names_before) << "a file was left behind or lost";
        if (GetParam() == FULL) after.erase("filler"), before.erase("filler");
        EXPECT_EQ(after, before);
    }

    fs::path Scratch, Dir;
    bool Root = false, Mounted = false;
};

const std::string OldBytes = "the previous file, which must survive\n";

std::string gif() {
    return read_file(DATASAFETY_GIF);
}
std::string palette() {
    return read_file(DATASAFETY_PALETTE);
}

TEST_P(DataSafety, PicbakeKeepsTheOldTexture) {
    Program p{"picbake",
              {{"PIC.GIF", gif()}, {"PALETTE.PAL", palette()}},
              "PIC.TEX",
              "'" PICBAKE "' PIC.GIF"};
    check(p, OldBytes, "Cannot save to TEX file PIC.TEX !\n", false, 1);
}

TEST_P(DataSafety, FlipreelKeepsTheOldTexture) {
    Program p{"flipreel",
              {{"A.GIF", gif()}, {"PALETTE.PAL", palette()}, {"ANIM.LST", "2 1 12 A.GIF A.GIF\n"}},
              "ANIM.TEX",
              "'" FLIPREEL "' ANIM.LST"};
    // Where no file can be made at all, the texture file cannot be opened; where one can
    // be made but not filled, it cannot be saved.
    std::string message = GetParam() == READ_ONLY ? "Cannot open TEX file!\n"
                                                  : "Cannot save to TEX file ANIM.TEX !\n";
    check(p, OldBytes, message, false, 1);
}

TEST_P(DataSafety, ZonetoolBuildKeepsTheOldZone) {
    write_file(Scratch / "room.zsrc", "player X=64 Y=64 Height=48\n");
    Program p{"zonetool build",
              {},
              "ROOM.ZON",
              "'" ZONETOOL "' build '" + (Scratch / "room.zsrc").string() + "' -o ROOM.ZON"};
    std::string reason =
        GetParam() == READ_ONLY ? "Read-only file system" : "No space left on device";
    if (GetParam() == READ_ONLY && !Root) reason = "Permission denied";
    check(p, OldBytes, "zonetool: cannot write ROOM.ZON: " + reason + "\n", true, 1);
}

TEST_P(DataSafety, EditorSaveKeepsTheOldZone) {
    // Start-up, then File/Save as OLD.ZON: the editor's empty zone over the old file.
    write_file(Scratch / "save.txt", "key s\nkey CtrlBackspace\ntype OLD\nkey Enter\nkey y\n");
    Program p{"zonedit",
              {},
              "OLD.ZON",
              "'" ZONEDIT "' --headless --script '" + (Scratch / "save.txt").string() + "'",
              "OLD.BAK"};
    // The editor refuses silently and goes on; the run ends normally.
    check(p, OldBytes, "", false, 0);
}

INSTANTIATE_TEST_SUITE_P(Places, DataSafety, ::testing::Values(WRITABLE, READ_ONLY, FULL),
                         [](const ::testing::TestParamInfo<Place>& info) {
                             return std::string(info.param == WRITABLE    ? "Writable"
                                                : info.param == READ_ONLY ? "ReadOnly"
                                                                          : "Full");
                         });

} // namespace
