// End to end: the script of the user's guide builds two rooms and a door in the editor,
// the checker finds nothing wrong with them, and the engine draws walls, floor, ceiling,
// the plant and the door where the geometry puts them, the door rising over the frames.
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
constexpr uint8_t WALL = 40, FLOOR = 80, CEILING = 120, PLANT = 160, DOOR = 180, SKY = 200;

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

std::string quoted(const char* path) {
    return std::string("'") + path + "'";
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

TEST(EndToEnd, TheGuidesRoomsAreBuiltSavedCheckedAndDrawn) {
    const fs::path dir =
        fs::temp_directory_path() / ("editor-model-e2e-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    struct Cleanup {
        fs::path Old, Dir;
        ~Cleanup() {
            std::error_code error;
            fs::current_path(Old, error);
            fs::remove_all(Dir, error);
        }
    } cleanup{old, dir};

    write_texture("BRICK.TEX", 64, WALL);
    write_texture("TILES.TEX", 64, FLOOR);
    write_texture("CEILING.TEX", 64, CEILING);
    write_texture("PLANT.TEX", 32, PLANT);
    write_texture("WOOD.TEX", 64, DOOR);
    write_texture("SKY.TEX", 64, SKY);
    write_palette("PALETTE.PAL");
    ASSERT_EQ(run(quoted(MKMATH) + " MATH.TBL"), 0);

    ASSERT_EQ(run(quoted(ZONEDIT) + " --headless --script " + quoted(ROOM_SCRIPT)), 0);
    ASSERT_TRUE(fs::exists("ROOM.ZON"));
    EXPECT_TRUE(fs::exists("walls.png")) << "the script's screenshots";

    EXPECT_EQ(run(quoted(ZONETOOL) + " check ROOM.ZON >check.txt 2>&1"), 0);
    EXPECT_EQ(read_text("check.txt"), "");

    fs::copy_file("ROOM.ZON", "KORVANE.ZON");
    ASSERT_EQ(run(quoted(KORVANE) +
                  " --headless --frames 51 --shot 1:first.png --shot 50:open.png >out.txt 2>&1"),
              0)
        << read_text("out.txt");
    int w = 0, h = 0;
    std::vector<uint8_t> first, open;
    ASSERT_TRUE(read_png("first.png", &w, &h, &first));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    ASSERT_TRUE(read_png("open.png", &w, &h, &open));
    auto at = [&](const std::vector<uint8_t>& px, int x, int y) {
        return int(px[size_t(y * w + x)]);
    };

    // The player stands 896 units west of the dividing wall, eye at 64, between a floor at
    // 0 and a ceiling at 128: the wall spans rows 100 -+ 200 * 64 / 896, about 86 to 114.
    // The door, 256 wide in its middle, spans columns 160 -+ 240 * 128 / 896: 126 to 194.
    for (int x : {60, 100, 140, 180, 220, 260}) {
        const int wall = x > 126 && x < 194 ? DOOR : WALL;
        EXPECT_EQ(at(first, x, 5), CEILING) << "column " << x;
        EXPECT_EQ(at(first, x, 80), CEILING) << "column " << x;
        EXPECT_EQ(at(first, x, 88), wall) << "column " << x;
        EXPECT_EQ(at(first, x, 100), wall) << "column " << x;
        EXPECT_EQ(at(first, x, 112), wall) << "column " << x;
        EXPECT_EQ(at(first, x, 120), FLOOR) << "column " << x;
        EXPECT_EQ(at(first, x, 195), FLOOR) << "column " << x;
    }
    // The plant, 64 units square, 384 ahead and 256 to the left, standing on the floor:
    // columns up to about 20, rows 100 to 133.
    EXPECT_EQ(at(first, 8, 110), PLANT);
    EXPECT_EQ(at(first, 8, 128), PLANT);
    EXPECT_EQ(at(first, 40, 128), FLOOR);

    // After 50 frames the door's bottom has risen to the ceiling (32 units a second) and
    // the east room shows through: its far wall, 1920 away, spans rows 94 to 106, with
    // its ceiling above and its floor below.
    EXPECT_EQ(at(open, 160, 90), CEILING);
    EXPECT_EQ(at(open, 160, 100), WALL);
    EXPECT_EQ(at(open, 140, 100), WALL);
    EXPECT_EQ(at(open, 160, 110), FLOOR);
    EXPECT_EQ(at(open, 60, 100), WALL) << "the dividing wall stays";
    int sky = 0, door = 0;
    for (uint8_t p : open) sky += p == SKY, door += p == DOOR;
    EXPECT_EQ(sky, 0) << "no sky wall in these rooms";
    EXPECT_LT(door, 70 * 3) << "at most a sliver of the door is left";
}
