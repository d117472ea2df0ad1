// A headless machine in a fresh directory holding MATH.TBL and a zone file, with the
// platform started as the program starts it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine.h"
#include "host/host.h"
#include "platform/platform.h"
#include "session.h"
#include "world/world.h"

// A zone with nothing in it: the player's start and the palette's name, then every
// chunk with no records.
inline void write_empty_zone(const std::filesystem::path& directory) {
    std::string bytes = std::string("\x5A\x43", 2) + std::string("P\0\0\0\0\0\0\0\x40\0", 10);
    std::string name = "PALETTE.PAL";
    name.resize(16, '\0');
    bytes += name;
    for (char tag : std::string("TVEFWO")) bytes += std::string(1, tag) + std::string(3, '\0');
    std::FILE* out = std::fopen((directory / "KORVANE.ZON").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// A palette file: a grey ramp and 16 shade tables that keep every colour.
inline void write_palette(const std::filesystem::path& directory) {
    std::string bytes;
    for (int i = 0; i < 768; ++i) bytes += static_cast<char>(i / 12);
    for (int level = 0; level < 16; ++level)
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    std::FILE* out = std::fopen((directory / "PALETTE.PAL").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// What loading the zone in the current directory takes from the heap (the machine must
// be open); the heap starts afresh afterwards.
inline int32_t zone_bytes() {
    heap_init();
    int32_t before = HeapFree;
    read_zone_file("KORVANE.ZON");
    int32_t taken = before - HeapFree;
    heap_init();
    return taken;
}

// The math table and the four renderer buffers.
constexpr int32_t STARTUP_BYTES = 2880 + 16000 + 10240 + 1200 + 64000;

// "Extended memory available: " after loading the empty zone.
inline std::string available_kilobytes(int32_t zone) {
    return std::to_string((HEAP_BYTES - STARTUP_BYTES - zone) >> 10) + "K";
}

class Engine : public ::testing::Test {
  protected:
    std::filesystem::path Directory;
    std::filesystem::path Previous;
    static inline int32_t ZoneBytes = 0;

    void SetUp() override {
        char name[] = "/tmp/korvane-engine-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Directory = name;
        Previous = std::filesystem::current_path();
        std::filesystem::current_path(Directory);
        std::filesystem::copy_file(KORVANE_MATH_TABLE, "MATH.TBL");
        write_empty_zone(Directory);
        write_palette(Directory);
        HostConfig config;
        config.Backend = HOST_HEADLESS;
        ASSERT_EQ(host_open(config), 0);
        text_init();
        ZoneBytes = zone_bytes();
    }
    void TearDown() override {
        host_set_idle_hook(nullptr);
        remove_key_handler();
        host_close();
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Directory);
    }
    // Starts a headless session with the given script text.
    static void start(const std::string& text) {
        SessionConfig config;
        config.Headless = true;
        std::string error;
        ASSERT_TRUE(script_parse(text, "test", &config.Input, &error)) << error;
        config.HaveScript = true;
        session_start(config);
    }
    static std::string row_text(int row) {
        std::string text;
        for (int column = 0; column < 80; ++column)
            text += static_cast<char>(TextWindow[(row * 80 + column) * 2]);
        return text;
    }
    static std::string trimmed(int row) {
        std::string text = row_text(row);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

// Runs a statement that must end the process; the console's echo on standard output is
// sent to standard error, where the death test can see it.
#define EXPECT_ENDS(statement, code, message)                                                      \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            std::fflush(stdout);                                                                   \
            dup2(2, 1);                                                                            \
            statement;                                                                             \
            std::exit(99);                                                                         \
        },                                                                                         \
        testing::ExitedWithCode(code), message)
