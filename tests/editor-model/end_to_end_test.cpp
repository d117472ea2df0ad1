// End to end: the room script of the user's guide builds a zone in the editor, the
// checker finds nothing wrong with it, and the engine draws walls, floor, ceiling and
// the plant where the geometry puts them.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "fixture.h"

namespace fs = std::filesystem;

namespace {

// Solid colours, one per texture, so that every pixel tells what it shows.
constexpr uint8_t WALL = 40, FLOOR = 80, CEILING = 120, PLANT = 160, SKY = 200;

void write_texture(const char* name, int size, uint8_t colour) {
    std::vector<uint8_t> bytes = texture_header(int16_t(size), int16_t(size), 1, 0);
    bytes.insert(bytes.end(), size_t(size * size), colour);
    write_file(name, bytes);
}

// A grey ramp whose 16 shading tables leave every colour as it is.
void write_palette(const char* name) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i) bytes.insert(bytes.end(), 3, uint8_t(i / 4));
    for (int level = 0; level < 16; ++level)
        for (int i = 0; i < 256; ++i) bytes.push_back(uint8_t(i));
    write_file(name, bytes);
}

int run(const std::string& command) {
    const int status = std::system((command + " </dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_text(const char* path) {
    const auto bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

// The palette indices of an 8-bit palette PNG.
bool read_png(const char* path, int* width, int* height, std::vector<uint8_t>* pixels) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    const bool palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                         png_get_bit_depth(png, info) == 8;
    *width = int(png_get_image_width(png, info));
    *height = int(png_get_image_height(png, info));
    pixels->assign(size_t(*width * *height), 0);
    std::vector<png_bytep> rows(static_cast<size_t>(*height));
    for (int y = 0; y < *height; ++y) rows[size_t(y)] = pixels->data() + y * *width;
    if (palette) png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return palette;
}

} // namespace

TEST(EndToEnd, TheGuidesRoomIsBuiltSavedCheckedAndDrawn) {
    const fs::path dir =
        fs::temp_directory_path() / ("editor-model-e2e-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    fs::current_path(dir);

    write_texture("BRICK.TEX", 64, WALL);
    write_texture("TILES.TEX", 64, FLOOR);
    write_texture("CEILING.TEX", 64, CEILING);
    write_texture("PLANT.TEX", 32, PLANT);
    write_texture("SKY.TEX", 64, SKY);
    write_palette("PALETTE.PAL");
    ASSERT_EQ(run(std::string(MKMATH) + " MATH.TBL"), 0);

    ASSERT_EQ(run(std::string(ZONEDIT) + " --headless --script " + ROOM_SCRIPT), 0);
    ASSERT_TRUE(fs::exists("ROOM.ZON"));
    EXPECT_TRUE(fs::exists("walls.png")) << "the script's screenshots";

    if (std::string(ZONETOOL).size()) {
        EXPECT_EQ(run(std::string(ZONETOOL) + " check ROOM.ZON >check.txt 2>&1"), 0);
        EXPECT_EQ(read_text("check.txt"), "");
    }

    fs::copy_file("ROOM.ZON", "KORVANE.ZON");
    ASSERT_EQ(run(std::string(KORVANE) + " --headless --frames 2 --shot 1:frame.png >out.txt 2>&1"),
              0)
        << read_text("out.txt");
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(read_png("frame.png", &w, &h, &px));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    auto at = [&](int x, int y) { return int(px[size_t(y * w + x)]); };

    // The player stands 896 units west of the east wall, eye at 64, between a floor at 0
    // and a ceiling at 128: the wall spans rows 100 -+ 200 * 64 / 896, about 86 to 114.
    for (int x : {60, 100, 220, 260}) {
        EXPECT_EQ(at(x, 5), CEILING) << "column " << x;
        EXPECT_EQ(at(x, 80), CEILING) << "column " << x;
        EXPECT_EQ(at(x, 88), WALL) << "column " << x;
        EXPECT_EQ(at(x, 100), WALL) << "column " << x;
        EXPECT_EQ(at(x, 112), WALL) << "column " << x;
        EXPECT_EQ(at(x, 120), FLOOR) << "column " << x;
        EXPECT_EQ(at(x, 195), FLOOR) << "column " << x;
    }
    // The plant, 64 units square, 384 units ahead, standing on the floor: columns about
    // 140 to 180, rows 100 to 133.
    EXPECT_EQ(at(160, 104), PLANT);
    EXPECT_EQ(at(160, 128), PLANT);
    EXPECT_EQ(at(145, 115), PLANT);
    EXPECT_EQ(at(175, 115), PLANT);
    EXPECT_EQ(at(160, 140), FLOOR);
    EXPECT_EQ(at(130, 115), FLOOR);
    int sky = 0;
    for (uint8_t p : px) sky += p == SKY;
    EXPECT_EQ(sky, 0) << "no sky wall in this room";

    fs::current_path(old);
    fs::remove_all(dir);
}
