/*
 * Checks file opening and reading against real files in a temporary directory and against the
 * memory disk. The fixture puts its own function in the DosRead pointer, so each low-level read is
 * noted by the size asked and then passed on, or made to fail. A test thus sees both what
 * file_read returns and how it split the request. The pointer, the recorder and the failure
 * setting are shared state that must be put back after use.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform_fixture.h"

namespace fs = std::filesystem;

class Files : public Machine {
  protected:
    fs::path Directory;
    std::vector<int32_t> Reads; // the size asked of each read call

    void SetUp() override {
        Machine::SetUp();
        // An array, not a literal pointer, because mkdtemp writes the final name over the X's.
        char name[] = "/tmp/korvane-files-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Directory = name;
        Watched = this;
        DosRead = counting_read;
    }
    void TearDown() override {
        // The pointer goes back before Watched is cleared: a read through counting_read after that
        // would follow a null pointer.
        DosRead = dos_read;
        Watched = nullptr;
        fs::remove_all(Directory);
        Machine::TearDown();
    }
    std::string make_file(const std::string& name, size_t bytes) {
        std::string path = (Directory / name).string();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        // i * 7 alone repeats every 256 bytes, so data misplaced by such a step would look right.
        // The i / 251 term shifts it: byte 0 is 0, byte 256 is 1.
        for (size_t i = 0; i < bytes; ++i)
            std::fputc(static_cast<int>((i * 7 + i / 251) & 0xFF), out);
        std::fclose(out);
        return path;
    }
    // DosRead is a plain function pointer and carries no object, so counting_read finds the
    // running test's fixture here.
    static inline Files* Watched = nullptr;
    static inline int32_t FailAfter = -1; // the read call that fails (-1: none)
    static int32_t counting_read(int32_t handle, uint8_t* buffer, int32_t count) {
        Watched->Reads.push_back(count);
        // The call is already in Reads, so the size is its number counted from 1: FailAfter = 2
        // lets two calls through and fails the third.
        if (FailAfter >= 0 && static_cast<int32_t>(Watched->Reads.size()) > FailAfter) return -1;
        return dos_read(handle, buffer, count);
    }
};

TEST_F(Files, ReadsInChunksOf65520) {
    struct Case {
        size_t FileBytes;
        int32_t Asked, Returned;
        std::vector<int32_t> Chunks;
    };
    // 200000 is 3 * 65520 + 3440. A read that brings less than asked ends the loop (1000 of 2880),
    // while a full one is followed by another if bytes are still wanted, even at the end of the
    // file. A request of 0 makes no read.
    const std::vector<Case> cases = {
        {200000, 200000, 200000, {65520, 65520, 65520, 3440}},
        {1000, 1000, 1000, {1000}},
        {1000, 2880, 1000, {2880}},             // short file: one read, fewer bytes
        {65520, 100000, 65520, {65520, 34480}}, // the second read brings nothing
        {131040, 131040, 131040, {65520, 65520}},
        {10, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::string path = make_file("data.bin", c.FileBytes);
        int32_t handle = file_open(path.c_str(), 0);
        ASSERT_GT(handle, 0);
        // The 16 spare bytes show a write past the request, the 0xAA fill one past the bytes
        // returned.
        std::vector<uint8_t> buffer(static_cast<size_t>(c.Asked) + 16, 0xAA);
        Reads.clear();
        EXPECT_EQ(file_read(handle, buffer.data(), c.Asked), c.Returned) << c.FileBytes;
        EXPECT_EQ(Reads, c.Chunks) << c.FileBytes;
        for (int32_t i = 0; i < c.Returned; ++i)
            ASSERT_EQ(buffer[static_cast<size_t>(i)],
                      static_cast<uint8_t>((i * 7 + i / 251) & 0xFF));
        for (size_t i = static_cast<size_t>(c.Returned); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAA); // nothing written beyond what came
        file_close(handle);
    }
}

TEST_F(Files, FailedReadKeepsWhatCameBefore) {
    std::string path = make_file("data.bin", 200000);
    int32_t handle = file_open(path.c_str(), 0);
    ASSERT_GT(handle, 0);
    std::vector<uint8_t> buffer(200000);
    FailAfter = 2;
    int32_t got = file_read(handle, buffer.data(), 200000);
    // Static, so it would outlive this test's fixture and fail reads in later tests.
    FailAfter = -1;
    EXPECT_EQ(got, 2 * 65520);
    // The whole request would take four reads; the failed third one ends it.
    EXPECT_EQ(Reads.size(), 3u);
    file_close(handle);
}

TEST_F(Files, OpensByDosNameAndRefusesWhatIsNoFile) {
    make_file("palette.pal", 16);
    std::string upper = (Directory / "PALETTE.PAL").string();
    int32_t handle = file_open(upper.c_str(), 0);
    EXPECT_GT(handle, 0);
    file_close(handle);
    EXPECT_EQ(file_open((Directory / "MISSING.TEX").string().c_str(), 0), -1);
    EXPECT_EQ(file_open(Directory.string().c_str(), 0), -1); // a directory
    EXPECT_EQ(file_open("", 0), -1);
}

// Names added to the memory disk are matched first; any other name takes the next queued block, in
// the order queued.
TEST_F(Files, MemoryDiskServesNamesThenItsQueueInTheSameChunks) {
    std::string on_disk = make_file("data.bin", 16);
    std::vector<uint8_t> palette(16, 7), big(200000), small = {1, 2, 3};
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13);
    memory_disk_start();
    memory_disk_add("PALETTE.PAL", palette.data(), palette.size());
    memory_disk_queue(big.data(), big.size());
    memory_disk_queue(small.data(), small.size());

    std::vector<uint8_t> buffer(200000, 0xAA);
    int32_t pal = file_open("palette.pal", 0); // by name, as DOS finds it
    ASSERT_GT(pal, 0);
    EXPECT_EQ(file_read(pal, buffer.data(), 100), 16);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 16), palette);
    int32_t first = file_open("WHATEVER.TEX", 0);   // a name it does not hold: the queue
    int32_t second = file_open(on_disk.c_str(), 0); // the directory is not looked at
    EXPECT_EQ(file_open("MORE.TEX", 0), -1);        // the queue is used up
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    Reads.clear();
    EXPECT_EQ(file_read(first, buffer.data(), 200000), 200000);
    EXPECT_EQ(Reads, (std::vector<int32_t>{65520, 65520, 65520, 3440}));
    EXPECT_EQ(buffer, big);
    // The second open took the small block, though its path names a real 16-byte file.
    EXPECT_EQ(file_read(second, buffer.data(), 10), 3);
    EXPECT_EQ(buffer[2], 3);
    file_close(first);
    // No bytes came before the failure, so the result is 0, not -1.
    EXPECT_EQ(file_read(first, buffer.data(), 10), 0); // closed: the read fails
    memory_disk_stop();

    int32_t handle = file_open(on_disk.c_str(), 0); // the directory again
    EXPECT_GT(handle, 0);
    file_close(handle);
    EXPECT_EQ(file_open("PALETTE.PAL", 0), -1);
}
