// A headless machine for each test, with the console set up on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "platform/platform.h"

class Machine : public ::testing::Test {
  protected:
    void SetUp() override {
        HostConfig config;
        config.Backend = HOST_HEADLESS;
        config.Title = "test";
        ASSERT_EQ(host_open(config), 0);
        host_set_idle_hook(nullptr);
        text_init();
    }
    void TearDown() override {
        remove_key_handler();
        host_set_idle_hook(nullptr);
        host_close();
    }
    // The characters of one screen row, trailing spaces removed.
    static std::string row_text(int row) {
        std::string text;
        for (int column = 0; column < 80; ++column)
            text += static_cast<char>(TextWindow[(row * 80 + column) * 2]);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    static uint8_t attribute_at(int column, int row) {
        return TextWindow[(row * 80 + column) * 2 + 1];
    }
};
