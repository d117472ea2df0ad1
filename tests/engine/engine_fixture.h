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
#include "platform/session.h"

class Engine : public ::testing::Test {
  protected:
    std::filesystem::path Directory;
    std::filesystem::path Previous;

    void SetUp() override {
        char name[] = "/tmp/korvane-engine-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Directory = name;
        Previous = std::filesystem::current_path();
        std::filesystem::current_path(Directory);
        std::filesystem::copy_file(KORVANE_MATH_TABLE, "MATH.TBL");
        std::fclose(std::fopen("KORVANE.ZON", "wb"));
        HostConfig config;
        config.Backend = HOST_HEADLESS;
        ASSERT_EQ(host_open(config), 0);
        text_init();
        heap_init();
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
