// The safe replacing writer and the DOS-style lookup, in a scratch directory.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/dos_find.h"
#include "common/safe_file.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a scratch directory of its own, so names() can be compared with a complete
// list of what should exist. Made must stay declared before Dir, because members are initialised
// in that order and Dir takes its path from Made.
class Files : public ::testing::Test {
  protected:
    // Sorted because directory_iterator gives no fixed order. Subdirectories are listed too, but
    // not what is inside them.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(Dir)) all.push_back(e.path().filename());
        std::sort(all.begin(), all.end());
        return all;
    }
    std::string at(const std::string& name) const { return (Dir / name).string(); }
    // Keeps the permission bits and drops the file type. A file that cannot be examined gives 0,
    // so a missing file fails any comparison with a real mode.
    mode_t mode_of(const std::string& name) const {
        struct stat info;
        return stat(at(name).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    TempDir Made{"common_test"};
    const fs::path Dir = Made.path();
};

// Takes a writer through its three endings over the same old file: abandoned by call, dropped at
// the end of its scope, and committed.
TEST_F(Files, AppearsOnlyWhenCommitted) {
    write_file(at("OUT.TEX"), "old");
    {
        SafeFile out;
        ASSERT_TRUE(safe_open(&out, at("OUT.TEX")));
        ASSERT_TRUE(safe_write(&out, "abc", 3));
        EXPECT_EQ(read_file(at("OUT.TEX")), "old");
        EXPECT_EQ(names().size(), 2u); // the temporary beside it
        // The destructor still runs at the closing brace, so this also covers a writer that is
        // destroyed after it was abandoned.
        safe_abandon(&out);
    }
    EXPECT_EQ(read_file(at("OUT.TEX")), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"OUT.TEX"});
    {
        SafeFile out;
        ASSERT_TRUE(safe_open(&out, at("OUT.TEX")));
        ASSERT_TRUE(safe_write(&out, "abc", 3));
    } // dropped without a commit: abandoned
    EXPECT_EQ(names(), std::vector<std::string>{"OUT.TEX"});
    SafeFile out;
    ASSERT_TRUE(safe_open(&out, at("OUT.TEX")));
    ASSERT_TRUE(safe_write(&out, "abc", 3));
    ASSERT_TRUE(safe_commit(&out));
    EXPECT_EQ(out.Error, 0);
    EXPECT_EQ(read_file(at("OUT.TEX")), "abc");
    // The commit leaves one name, so the temporary was moved or removed and not merely copied.
    EXPECT_EQ(names(), std::vector<std::string>{"OUT.TEX"});
}

TEST_F(Files, KeepsTheReplacedFilesPermissions) {
    write_file(at("KEEP.DAT"), "old");
    // 0640 is neither the 0600 that mkstemp gives nor the 0644 of a plain create under umask 022,
    // so a mode that was not carried over would show.
    ASSERT_EQ(chmod(at("KEEP.DAT").c_str(), 0640), 0);
    ASSERT_TRUE(safe_write_file(at("KEEP.DAT"), "new", 3, nullptr));
    EXPECT_EQ(mode_of("KEEP.DAT"), 0640u);
    EXPECT_EQ(read_file(at("KEEP.DAT")), "new");
    // A new file gets the mode a plain create gives it.
    mode_t mask = umask(022);
    ASSERT_TRUE(safe_write_file(at("NEW.DAT"), "new", 3, nullptr));
    // The umask belongs to the whole process, so the earlier one is put back as soon as the file
    // is made. A plain create asks for 0666, and 0666 without the bits of 022 is 0644.
    umask(mask);
    EXPECT_EQ(mode_of("NEW.DAT"), 0644u);
}

TEST_F(Files, RefusesTargetsItMayNotReplace) {
    write_file(at("RO.DAT"), "protected");
    ASSERT_EQ(chmod(at("RO.DAT").c_str(), 0444), 0);
    fs::create_directory(Dir / "SUB");
    // Each path must fail with exactly this errno. A trailing slash does not hide that SUB is a
    // directory, and a missing parent directory is an error, not something to create.
    struct Case {
        std::string Path;
        int Error;
    } cases[] = {
        {at("RO.DAT"), EACCES}, // also for root, who could write it
        {at("SUB"), EISDIR},    {at("SUB") + "/", EISDIR}, {at("MISSING") + "/X.DAT", ENOENT},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        // Starts at 0, which no case expects, so a refusal that leaves the error unset is caught.
        int error = 0;
        EXPECT_FALSE(safe_write_file(c.Path, "x", 1, &error)) << c.Path;
        EXPECT_EQ(error, c.Error) << c.Path;
    }
    EXPECT_EQ(read_file(at("RO.DAT")), "protected");
    EXPECT_EQ(mode_of("RO.DAT"), 0444u);
    // Neither a temporary nor the MISSING directory may be left behind by the refused writes.
    EXPECT_EQ(names(), (std::vector<std::string>{"RO.DAT", "SUB"}));
}

TEST_F(Files, LongNamesAndFilesNamedLikeATemporary) {
    // The longest valid name still works: the temporary keeps only part of it.
    std::string longest(254, 'L');
    // Appending even .tmp to 254 bytes would give 258, past the 255 that Linux file systems
    // commonly allow for a name.
    ASSERT_TRUE(safe_write_file(at(longest), "long", 4, nullptr));
    EXPECT_EQ(read_file(at(longest)), "long");
    // A user's files with the names fixed suffixes would pick survive.
    for (const char* name : {"OUT.DAT.tmp", "OUT.DAT.tmp1", "OUT.DAT.XXXXXX", "OUT.DAT.tmpXXXXXX"})
        write_file(at(name), name);
    ASSERT_TRUE(safe_write_file(at("OUT.DAT"), "out", 3, nullptr));
    // Each file holds its own name as its content, so one that was overwritten or swapped is
    // noticed.
    for (const char* name : {"OUT.DAT.tmp", "OUT.DAT.tmp1", "OUT.DAT.XXXXXX", "OUT.DAT.tmpXXXXXX"})
        EXPECT_EQ(read_file(at(name)), name);
    // The long name, OUT.DAT and the four lookalikes: no temporary remains.
    EXPECT_EQ(names().size(), 6u);
}

// A child opens a temporary, writes to it and gets the signal: it ends by that signal, the
// temporary is gone and the old file is whole. With a handler of the program's own, that
// handler still runs and the commit that follows fails.
TEST_F(Files, SignalsRemoveTheTemporary) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (bool own_handler : {false, true}) {
            SCOPED_TRACE(std::to_string(signal) + (own_handler ? " with a handler" : ""));
            // Written afresh each round, so damage done in one round cannot pass into the next.
            write_file(at("BIG.TEX"), "old");
            // The default action of these signals ends the process, so the writer has to live in a
            // child.
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Static so that the lambda needs no capture and can convert to a plain function
                // pointer. Only children set it, each in its own copy of memory, so every child
                // starts from 0.
                static volatile sig_atomic_t seen = 0;
                ::signal(signal, SIG_DFL);
                // The reset above drops a disposition inherited from the parent, such as an
                // ignored SIGHUP. Both calls come before safe_open, so the program's handler is
                // already in place when the temporary is made.
                if (own_handler) ::signal(signal, [](int) { seen = 1; });
                SafeFile out;
                // The exit codes tell the endings apart: 10 the write could not be set up, 11 the
                // signal neither ended the child nor reached its handler, 12 the commit succeeded
                // after the signal, 13 it failed as it should. _exit runs no destructors, so the
                // child does not delete the scratch directory it shares with the parent, and no
                // destructor of the writer can tidy up for the signal handling.
                if (!safe_open(&out, at("BIG.TEX")) || !safe_write(&out, "partial", 7)) _exit(10);
                // Moves the seven bytes out of the stdio buffer, so the temporary has real content
                // when the signal comes.
                std::fflush(out.File);
                // Returns only if a handler ran and came back; with the default action the child
                // ends here.
                raise(signal);
                if (!seen) _exit(11);
                _exit(safe_commit(&out) ? 12 : 13);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (own_handler) {
                ASSERT_TRUE(WIFEXITED(status)) << status;
                EXPECT_EQ(WEXITSTATUS(status), 13);
            } else {
                // The child must die by the signal itself, not exit with a code, so that a waiting
                // parent such as a shell can see what ended it.
                ASSERT_TRUE(WIFSIGNALED(status)) << status;
                EXPECT_EQ(WTERMSIG(status), signal);
            }
            EXPECT_EQ(names(), std::vector<std::string>{"BIG.TEX"});
            EXPECT_EQ(read_file(at("BIG.TEX")), "old");
        }
    }
}

TEST_F(Files, SignalHandlersAreTheProgramsOnceNoTemporaryIsLeft) {
    struct sigaction before {
    }, saved;
    // Sets a known disposition to compare with; saved keeps the one the test process had, for the
    // last line to restore.
    before.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &before, &saved);
    {
        SafeFile out;
        ASSERT_TRUE(safe_open(&out, at("A.DAT")));
        struct sigaction during;
        // A null new action only asks for the current one and changes nothing.
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
        ASSERT_TRUE(safe_commit(&out));
    }
    struct sigaction after;
    sigaction(SIGTERM, nullptr, &after);
    // With the last temporary committed, the handler must be the one found before safe_open.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    sigaction(SIGTERM, &saved, nullptr);
}

TEST_F(Files, DosFindIgnoresCaseOfTheLastPartOnly) {
    write_file(at("wall.gif"), "1");
    // This name and the next differ only in case, so the test needs a file system that tells them
    // apart.
    write_file(at("Exact.GIF"), "2");
    write_file(at("exact.gif"), "3");
    fs::create_directory(Dir / "SUB");
    write_file(at("SUB/pic.gif"), "4");
    // A name with no match comes back as it was given, so callers can still open it or name it in
    // a message. 'E' sorts before 'e' in byte order, which is why EXACT.GIF finds Exact.GIF. The
    // last part may also be a directory, as sub finds SUB.
    struct Case {
        std::string Name, Want;
    } cases[] = {
        {at("WALL.GIF"), at("wall.gif")},
        {at("exact.gif"), at("exact.gif")}, // the exact name first
        {at("EXACT.GIF"), at("Exact.GIF")}, // else the first in byte order
        {at("NONE.GIF"), at("NONE.GIF")},
        {at("SUB/PIC.GIF"), at("SUB/pic.gif")},
        {at("sub/PIC.GIF"), at("sub/PIC.GIF")}, // the directory keeps its case
        {at("sub"), at("SUB")},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_find(c.Name), c.Want) << c.Name;
}

} // namespace

// ---- config files ------------------------------------------------------------------------

TEST(ConfigParse, TakesNameValueLinesAndNamesWhatItCannot) {
    std::vector<ConfigEntry> entries;
    int line = 0;
    std::string error;
    ASSERT_TRUE(config_parse("# comment\n"
                             "\n"
                             "scale = sharp\n"
                             "  Mouse_Turn=proportional   # the rest is a comment\n"
                             "shot-dir = my shots \r\n"
                             "key-jump =\n"
                             "window=640x480",
                             &entries, &line, &error))
        << error;
    // Fatal on a mismatch, because the loop below indexes five entries.
    ASSERT_EQ(entries.size(), 5u);
    const struct {
        int Line;
        const char *Name, *Value;
    } want[] = {{3, "scale", "sharp"},
                {4, "mouse-turn", "proportional"},
                {5, "shot-dir", "my shots"},
                {6, "key-jump", ""},
                {7, "window", "640x480"}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(entries[i].Line, want[i].Line);
        EXPECT_EQ(entries[i].Name, want[i].Name);
        EXPECT_EQ(entries[i].Value, want[i].Value);
    }

    // Names are compared after normalising, so SCALE repeats scale and mouse_turn repeats
    // mouse-turn. The later line is reported and the earlier one goes in the message. A section
    // header has no equals sign and fails like any other such line.
    const struct {
        const char* Text;
        int Line;
        const char* Error;
    } bad[] = {
        {"scale sharp\n", 1, "expected NAME = VALUE"},
        {"# fine\n= 3\n", 2, "a value without a name"},
        {"sc ale = 1\n", 1, "'sc ale' is no setting's name"},
        {"scale=a\nvsync=on\nSCALE=b\n", 3, "scale is set twice (line 1 too)"},
        {"mouse-turn = keys\nmouse_turn = keys\n", 2, "mouse-turn is set twice (line 1 too)"},
        {"[korvane]\n", 1, "expected NAME = VALUE"},
    };
    for (const auto& c : bad) {
        // The same vector goes into each call, so the expected lines also require that entries
        // from an earlier text do not count as duplicates.
        EXPECT_FALSE(config_parse(c.Text, &entries, &line, &error)) << c.Text;
        EXPECT_EQ(line, c.Line) << c.Text;
        EXPECT_EQ(error, c.Error) << c.Text;
    }
}

// A config file that cannot even be looked at, or a directory for it that cannot be made,
// is named with the reason the system gives. These cases fail for root as well.
TEST_F(Files, ConfigFilesOutOfReachSayWhy) {
    // The user's directory comes from the environment: XDG_CONFIG_HOME if it is usable, else
    // .config under HOME. Clearing the former makes HOME decide.
    setenv("HOME", at("home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::create_directories(Dir / "home");
    // A regular file here makes every path below it fail with ENOTDIR, which holds for root too,
    // unlike a permission.
    write_file(Dir / "home" / ".config", "a file where the directory would be\n");
    const std::string path = config_user_path("a.cfg");
    std::string text, error;
    // Reading: no directory to be in is no file; a loop of links is a reason.
    EXPECT_EQ(config_read_file(path, &text, &error), 0) << error;
    fs::create_symlink("loop.cfg", Dir / "loop.cfg");
    // A link to itself cannot be resolved (ELOOP). The result is -1 for a failure, where a file
    // that is not there gives 0.
    EXPECT_EQ(config_read_file(at("loop.cfg"), &text, &error), -1);
    EXPECT_EQ(error, "cannot read " + at("loop.cfg") + " (Too many levels of symbolic links)");
    // Writing: the directory that could not be made, and why; nothing written.
    EXPECT_FALSE(config_write_file(path, "x = 1\n", false, &error));
    EXPECT_EQ(error,
              "cannot make the directory " + at("home/.config/korvane") + " (Not a directory)");
    EXPECT_EQ(read_file(Dir / "home" / ".config"), "a file where the directory would be\n");
}

// What `look` returns when run by a user that permissions hold back: this one, or as root
// a child process running as nobody. "" when there is no such user to be.
std::string as_held_back_user(const std::function<std::string()>& look) {
    // Root passes permission checks, so only another user can take this shortcut.
    if (geteuid() != 0) return look();
    int ends[2];
    if (pipe(ends) != 0) return "";
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::string seen;
        // The groups go first and the user last: once the user ID is given up, the process may no
        // longer change its groups. If any step fails, look is not called and the answer stays
        // empty.
        if (setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 &&
            setresuid(65534, 65534, 65534) == 0)
            seen = look();
        if (write(ends[1], seen.data(), seen.size()) < 0) _exit(1);
        _exit(0);
    }
    // The parent's copy of the write end must be closed, or the read loop would never see the end
    // of the data.
    close(ends[1]);
    std::string seen;
    char buffer[256];
    // Reads to the end before waiting, so a child with a long answer cannot block on a full pipe.
    // If fork failed, no writer is left and the loop ends at once.
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, size_t(got));
    close(ends[0]);
    // waitpid with -1 would wait for any child, so a failed fork must not get here.
    if (child > 0) waitpid(child, nullptr, 0);
    return seen;
}

// The same for a home the user may not enter, or write in.
TEST_F(Files, ConfigFilesBehindPermissionsSayWhy) {
    setenv("HOME", at("home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::create_directories(Dir / "home" / ".config" / "korvane");
    write_file(Dir / "home" / ".config" / "korvane" / "a.cfg", "x = 1\n");
    // Lets the other user pass through the scratch directory, so that home is what stops them.
    fs::permissions(Dir, fs::perms(0755));
    const std::string path = config_user_path("a.cfg");
    // Joins result and message into one string, since a string is all that comes back through the
    // pipe. It is never empty, which keeps "" free to mean that no such user could be had.
    const auto read = [&] {
        std::string text, error;
        return std::to_string(config_read_file(path, &text, &error)) + " " + error;
    };
    const auto write = [&] {
        std::string error;
        return std::to_string(config_write_file(path, "x = 2\n", false, &error)) + " " + error;
    };
    ASSERT_EQ(chmod(at("home").c_str(), 0), 0);
    const std::string not_entered = as_held_back_user(read);
    // Put back before anything is checked, so a failure below does not leave a directory that
    // cannot be cleaned up.
    ASSERT_EQ(chmod(at("home").c_str(), 0755), 0);
    if (not_entered.empty()) GTEST_SKIP() << "no user to be that permissions hold back";
    EXPECT_EQ(not_entered, "-1 cannot read " + path + " (Permission denied)");
    // With .config gone, the write has to create it inside home, which 0555 lets the user enter
    // but not change.
    fs::remove_all(Dir / "home" / ".config");
    ASSERT_EQ(chmod(at("home").c_str(), 0555), 0);
    EXPECT_EQ(as_held_back_user(write),
              "0 cannot make the directory " + at("home/.config/korvane") + " (Permission denied)");
    ASSERT_EQ(chmod(at("home").c_str(), 0755), 0);
    EXPECT_FALSE(fs::exists(Dir / "home" / ".config"));
}

TEST_F(Files, ConfigFilesAreTheUsersThenTheCurrentDirectorys) {
    // The current directory belongs to the whole process. It is restored at the end, so later
    // tests do not stand in a deleted directory.
    fs::path previous = fs::current_path();
    fs::create_directories(Dir / "home" / ".config" / "korvane");
    fs::create_directories(Dir / "xdg" / "korvane");
    fs::create_directories(Dir / "here");
    fs::current_path(Dir / "here");
    setenv("HOME", (Dir / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(config_search_paths("a.cfg"),
              (std::vector<std::string>{(Dir / "home/.config/korvane/a.cfg").string(), "a.cfg"}));
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(config_user_path("a.cfg"), (Dir / "home/.config/korvane/a.cfg").string());
    setenv("XDG_CONFIG_HOME", (Dir / "xdg").c_str(), 1);
    EXPECT_EQ(config_user_path("a.cfg"), (Dir / "xdg/korvane/a.cfg").string());

    // Read in that order, each entry with its file; a bad line stops with file and line.
    write_file(Dir / "xdg/korvane/a.cfg", "one = 1\ntwo = 2\n");
    write_file(Dir / "here/a.cfg", "two = 3\n");
    std::vector<std::string> seen;
    // Stands in for a program's settings: 1 takes an entry, 0 means the name is unknown, -1
    // refuses the value with the reason in why. config_load puts the file, line and name in front
    // of that reason.
    auto apply = [&](const ConfigEntry& entry, const std::string& path, std::string* why) {
        seen.push_back(path + " " + entry.Name + "=" + entry.Value);
        if (entry.Value == "bad") *why = "needs good, not 'bad'";
        return entry.Name == "unknown" ? 0 : entry.Value == "bad" ? -1 : 1;
    };
    std::string error;
    EXPECT_TRUE(config_load("a.cfg", apply, &error)) << error;
    std::string user = (Dir / "xdg/korvane/a.cfg").string();
    // two arrives as 2 and then as 3, so a program that simply overwrites its setting ends with
    // the current directory's value.
    EXPECT_EQ(seen, (std::vector<std::string>{user + " one=1", user + " two=2", "a.cfg two=3"}));
    write_file(Dir / "here/a.cfg", "# x\nunknown = 1\n");
    EXPECT_FALSE(config_load("a.cfg", apply, &error));
    EXPECT_EQ(error, "a.cfg:2: unknown setting 'unknown'");
    write_file(Dir / "here/a.cfg", "two = bad\n");
    EXPECT_FALSE(config_load("a.cfg", apply, &error));
    EXPECT_EQ(error, "a.cfg:1: two needs good, not 'bad'");
    write_file(Dir / "here/a.cfg", "two\n");
    EXPECT_FALSE(config_load("a.cfg", apply, &error));
    EXPECT_EQ(error, "a.cfg:1: expected NAME = VALUE");
    fs::remove(Dir / "here/a.cfg");
    // A directory under the config file's name is an error, not the same as having no file.
    fs::create_directory(Dir / "here/a.cfg");
    EXPECT_FALSE(config_load("a.cfg", apply, &error));
    EXPECT_EQ(error, "cannot read a.cfg (not a file)");
    fs::remove(Dir / "here/a.cfg");
    // The current directory being the user's config directory: read once.
    fs::current_path(Dir / "xdg/korvane");
    seen.clear();
    EXPECT_TRUE(config_load("a.cfg", apply, &error));
    // Reading the file under both of its paths would give four entries.
    EXPECT_EQ(seen.size(), 2u);

    // Writing: the directory is made; an existing file only with replace.
    setenv("XDG_CONFIG_HOME", (Dir / "new").c_str(), 1);
    // Neither new nor new/korvane exists yet, so the write has to make both levels.
    std::string path = config_user_path("b.cfg");
    EXPECT_TRUE(config_write_file(path, "x = 1\n", false, &error)) << error;
    EXPECT_EQ(read_file(path), "x = 1\n");
    EXPECT_FALSE(config_write_file(path, "x = 2\n", false, &error));
    EXPECT_EQ(error, path + " exists (--force replaces it)");
    EXPECT_EQ(read_file(path), "x = 1\n");
    EXPECT_TRUE(config_write_file(path, "x = 2\n", true, &error));
    EXPECT_EQ(read_file(path), "x = 2\n");
    fs::current_path(previous);
}
