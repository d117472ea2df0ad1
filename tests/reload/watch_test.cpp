// The watch on a world's files, through inotify and by comparing what stat says: which
// writes count as a change, when, and which do not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_watch.h"

namespace fs = std::filesystem;

namespace {

fs::path fresh_dir(const std::string& name) {
    fs::path dir = fs::path(RELOAD_TEST_DIR) / "watch" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// As the project's writers do: a complete temporary file renamed over the target.
void replace(const fs::path& path, const std::string& bytes) {
    fs::path temporary = path.parent_path() / "writing.tmp";
    write_bytes(temporary, bytes);
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

void watch_only(const fs::path& file) {
    watch_set_begin();
    watch_file(file.c_str());
    watch_set_end();
}

// Calls of watch_changed until it says yes, at most `calls`: the number, or 0.
int changed_within(int calls) {
    for (int i = 1; i <= calls; ++i)
        if (watch_changed()) return i;
    return 0;
}

struct Mode {
    const char* Name;
    bool Polling;
    int Calls; // calls after which a complete change has counted
};
const Mode Modes[] = {{"events", false, 1}, {"polling", true, 2}};

class Watch : public ::testing::TestWithParam<Mode> {
  protected:
    void SetUp() override {
        dir = fresh_dir(GetParam().Name);
        zone = dir / "KORVANE.ZON";
        write_bytes(zone, "first");
        watch_open(GetParam().Polling, 0);
        if (!GetParam().Polling && !watch_by_events()) GTEST_SKIP() << "no inotify here";
        watch_directory_of(zone.c_str());
        watch_only(zone);
    }
    void TearDown() override { watch_close(); }
    fs::path dir, zone;
};

TEST_P(Watch, WritesThatCountAndWritesThatDoNot) {
    const int calls = GetParam().Calls;
    struct Case {
        const char* Name;
        std::function<void()> Write;
        bool Counts;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"another file in the directory", [&] { replace(dir / "OTHER.ZON", "other"); }, false},
        {"replaced by rename", [&] { replace(zone, "second, longer"); }, true},
        {"rewritten in place", [&] { write_bytes(zone, "third, longer still"); }, true},
        {"the same bytes again", [&] { replace(zone, "third, longer still"); }, true},
        {"removed", [&] { fs::remove(zone); }, true},
        {"back", [&] { replace(zone, "fourth"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Write();
        int when = changed_within(calls + 2);
        if (c.Counts) {
            EXPECT_GE(when, 1);
            EXPECT_LE(when, calls);
        } else {
            EXPECT_EQ(when, 0);
        }
        // The engine reads the files again: the change is taken.
        watch_read_begins();
        watch_only(zone);
        EXPECT_EQ(changed_within(calls + 1), 0);
    }
}

// A change while the files are read is not lost: the next look finds it.
TEST_P(Watch, ChangeDuringTheReadCountsAfterIt) {
    watch_read_begins();
    replace(zone, "changed while read");
    watch_only(zone);
    EXPECT_GE(changed_within(GetParam().Calls), 1);
}

// DOS names: the file found in any case is the one watched.
TEST_P(Watch, FileFoundInAnotherCase) {
    write_bytes(dir / "wall.tex", "texture");
    EXPECT_FALSE(watch_changed()); // not one of the files yet
    watch_read_begins();
    watch_set_begin();
    watch_file(zone.c_str());
    watch_file((dir / "WALL.TEX").c_str());
    watch_set_end();
    EXPECT_EQ(watch_file_count(), 2);
    EXPECT_EQ(changed_within(GetParam().Calls + 1), 0);
    replace(dir / "wall.tex", "texture, new");
    EXPECT_GE(changed_within(GetParam().Calls), 1);
}

// A new set leaves out the files not named again.
TEST_P(Watch, FilesNotNamedAgainLeaveTheSet) {
    fs::path texture = dir / "A.TEX";
    write_bytes(texture, "a");
    watch_set_begin();
    watch_file(zone.c_str());
    watch_file(texture.c_str());
    watch_set_end();
    watch_only(zone);
    EXPECT_EQ(watch_file_count(), 1);
    replace(texture, "a, new");
    EXPECT_EQ(changed_within(GetParam().Calls + 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Watch, ::testing::ValuesIn(Modes),
                         [](const auto& info) { return std::string(info.param.Name); });

// A file written in place counts once its writer has closed it, however long the writer
// takes between its writes.
TEST(WatchEvents, FileWrittenInPlaceCountsWhenClosed) {
    fs::path dir = fresh_dir("in_place");
    fs::path zone = dir / "KORVANE.ZON";
    write_bytes(zone, "old zone");
    watch_open(false, 0);
    if (!watch_by_events()) GTEST_SKIP() << "no inotify here";
    watch_directory_of(zone.c_str());
    watch_only(zone);
    int fd = ::open(zone.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "new ", 4), 4);
    EXPECT_EQ(changed_within(5), 0);
    ASSERT_EQ(::write(fd, "zone", 4), 4);
    EXPECT_EQ(changed_within(5), 0);
    ::close(fd);
    EXPECT_EQ(changed_within(1), 1);
    watch_close();
}

// Compared, a file that is still changing does not count until it has held still from
// one look to the next, and the looks keep their distance.
TEST(WatchPolling, ChangeCountsOnceItHolds) {
    fs::path dir = fresh_dir("holding");
    fs::path zone = dir / "KORVANE.ZON";
    write_bytes(zone, "0");
    watch_open(true, 0);
    watch_only(zone);
    std::string bytes = "0";
    for (int i = 0; i < 4; ++i) {
        bytes += "1";
        write_bytes(zone, bytes); // a new size every look
        EXPECT_FALSE(watch_changed());
    }
    EXPECT_TRUE(watch_changed());

    watch_open(true, 60000);
    watch_only(zone);
    EXPECT_FALSE(watch_changed()); // the first look
    replace(zone, "changed");
    EXPECT_FALSE(watch_changed()); // a minute has not passed
    EXPECT_FALSE(watch_changed());
    watch_close();
}

} // namespace
