// The safe replacing writer and the DOS-style lookup, in a scratch directory.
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
#include <iterator>
#include <string>
#include <vector>

#include "common/dos_find.h"
#include "common/safe_file.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/common_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(Dir)) all.push_back(e.path().filename());
        std::sort(all.begin(), all.end());
        return all;
    }
    std::string at(const std::string& name) const { return (Dir / name).string(); }
    mode_t mode_of(const std::string& name) const {
        struct stat info;
        return stat(at(name).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    fs::path Dir;
};

TEST_F(Files, AppearsOnlyWhenCommitted) {
    write_file(at("OUT.TEX"), "old");
    {
        SafeFile out;
        ASSERT_TRUE(safe_open(&out, at("OUT.TEX")));
        ASSERT_TRUE(safe_write(&out, "abc", 3));
        EXPECT_EQ(read_file(at("OUT.TEX")), "old");
        EXPECT_EQ(names().size(), 2u); // the temporary beside it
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
    EXPECT_EQ(names(), std::vector<std::string>{"OUT.TEX"});
}

TEST_F(Files, KeepsTheReplacedFilesPermissions) {
    write_file(at("KEEP.DAT"), "old");
    ASSERT_EQ(chmod(at("KEEP.DAT").c_str(), 0640), 0);
    ASSERT_TRUE(safe_write_file(at("KEEP.DAT"), "new", 3, nullptr));
    EXPECT_EQ(mode_of("KEEP.DAT"), 0640u);
    EXPECT_EQ(read_file(at("KEEP.DAT")), "new");
    // A new file gets the mode a plain create gives it.
    mode_t mask = umask(022);
    ASSERT_TRUE(safe_write_file(at("NEW.DAT"), "new", 3, nullptr));
    umask(mask);
    EXPECT_EQ(mode_of("NEW.DAT"), 0644u);
}

TEST_F(Files, RefusesTargetsItMayNotReplace) {
    write_file(at("RO.DAT"), "protected");
    ASSERT_EQ(chmod(at("RO.DAT").c_str(), 0444), 0);
    fs::create_directory(Dir / "SUB");
    struct Case {
        std::string Path;
        int Error;
    } cases[] = {
        {at("RO.DAT"), EACCES}, // also for root, who could write it
        {at("SUB"), EISDIR},    {at("SUB") + "/", EISDIR}, {at("MISSING") + "/X.DAT", ENOENT},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_FALSE(safe_write_file(c.Path, "x", 1, &error)) << c.Path;
        EXPECT_EQ(error, c.Error) << c.Path;
    }
    EXPECT_EQ(read_file(at("RO.DAT")), "protected");
    EXPECT_EQ(mode_of("RO.DAT"), 0444u);
    EXPECT_EQ(names(), (std::vector<std::string>{"RO.DAT", "SUB"}));
}

TEST_F(Files, LongNamesAndFilesNamedLikeATemporary) {
    // The longest valid name still works: the temporary keeps only part of it.
    std::string longest(254, 'L');
    ASSERT_TRUE(safe_write_file(at(longest), "long", 4, nullptr));
    EXPECT_EQ(read_file(at(longest)), "long");
    // A user's files with the names fixed suffixes would pick survive.
    for (const char* name : {"OUT.DAT.tmp", "OUT.DAT.tmp1", "OUT.DAT.XXXXXX", "OUT.DAT.tmpXXXXXX"})
        write_file(at(name), name);
    ASSERT_TRUE(safe_write_file(at("OUT.DAT"), "out", 3, nullptr));
    for (const char* name : {"OUT.DAT.tmp", "OUT.DAT.tmp1", "OUT.DAT.XXXXXX", "OUT.DAT.tmpXXXXXX"})
        EXPECT_EQ(read_file(at(name)), name);
    EXPECT_EQ(names().size(), 6u);
}

// A child opens a temporary, writes to it and gets the signal: it ends by that signal, the
// temporary is gone and the old file is whole. With a handler of the program's own, that
// handler still runs and the commit that follows fails.
TEST_F(Files, SignalsRemoveTheTemporary) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (bool own_handler : {false, true}) {
            SCOPED_TRACE(std::to_string(signal) + (own_handler ? " with a handler" : ""));
            write_file(at("BIG.TEX"), "old");
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                static volatile sig_atomic_t seen = 0;
                ::signal(signal, SIG_DFL);
                if (own_handler) ::signal(signal, [](int) { seen = 1; });
                SafeFile out;
                if (!safe_open(&out, at("BIG.TEX")) || !safe_write(&out, "partial", 7)) _exit(10);
                std::fflush(out.File);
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
    before.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &before, &saved);
    {
        SafeFile out;
        ASSERT_TRUE(safe_open(&out, at("A.DAT")));
        struct sigaction during;
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
        ASSERT_TRUE(safe_commit(&out));
    }
    struct sigaction after;
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    sigaction(SIGTERM, &saved, nullptr);
}

TEST_F(Files, DosFindIgnoresCaseOfTheLastPartOnly) {
    write_file(at("wall.gif"), "1");
    write_file(at("Exact.GIF"), "2");
    write_file(at("exact.gif"), "3");
    fs::create_directory(Dir / "SUB");
    write_file(at("SUB/pic.gif"), "4");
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
