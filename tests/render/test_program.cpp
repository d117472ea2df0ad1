// The renderer inside the engine program: korvane run headless on zones written to disk,
// its screenshots checked against the geometry.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"

#if defined(KORVANE_PROGRAM) && defined(MKMATH_PROGRAM)

namespace fs = std::filesystem;

// A whole PNG file held in memory plus the position of the next unread byte. The position never
// passes the end, because read_from_memory checks the remaining length before it copies or
// advances.
struct PngSource {
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

// Hands libpng its bytes. The library expects exactly count bytes from each call, so a short
// supply has to end in png_error and not in a partial copy.
static void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in read_png_indices, so the copy below
    // never reads past the vector.
    if (source->at + count > source->bytes.size()) png_error(png, "short file");
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

// The palette indices of a 320 x 200 palette PNG, or nothing.
static std::vector<uint8_t> read_png_indices(const std::string& path) {
    PngSource source;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        source.bytes.insert(source.bytes.end(), buffer, buffer + n);
    std::fclose(file);
    // Being static, the vector lies outside the automatic variables whose values a longjmp can
    // leave undefined. It also keeps the last call's picture, hence the clear, and the caller
    // receives a copy.
    static std::vector<uint8_t> pixels;
    pixels.clear();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the direct call and non-zero when a libpng error jumps back here. A
    // damaged or truncated file thus frees both structures and yields an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &source, read_from_memory);
    png_read_info(png, info);
    // An image of another size or format leaves pixels empty, which the callers' checks for 64000
    // entries catch. With 8-bit palette data and no transformations set, each row is 320 bytes,
    // one index per pixel.
    if (png_get_image_width(png, info) == 320 && png_get_image_height(png, info) == 200 &&
        png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8) {
        pixels.resize(64000);
        for (int y = 0; y < 200; ++y) png_read_row(png, pixels.data() + y * 320, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

// Runs korvane in dir; returns its exit code and what it printed.
static int run_korvane(const fs::path& dir, const std::string& options, std::string* output) {
    // The && chain runs the MKMATH program in dir first and starts korvane only if that succeeds;
    // otherwise the status returned is that of the step that failed. The paths are quoted, while
    // options stay bare so that the shell splits them into separate arguments.
    std::string command = "cd '" + dir.string() + "' && '" MKMATH_PROGRAM "' >/dev/null && '" +
                          std::string(KORVANE_PROGRAM) + "' --headless " + options +
                          " >out.txt 2>&1 </dev/null";
    int status = std::system(command.c_str());
    FILE* file = std::fopen((dir / "out.txt").c_str(), "rb");
    // Cleared before the file is tested, so a missing out.txt gives an empty string and not the
    // text of an earlier run.
    output->clear();
    if (file != nullptr) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) output->append(buffer, n);
        std::fclose(file);
    }
    // A shell that did not exit normally, for instance one ended by a signal, gives -1, which no
    // exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Empties the directory first, so a picture or CRC file left by an earlier test run cannot stand
// in for one that this run failed to write.
static fs::path fresh_dir(const std::string& name) {
    fs::path dir = fs::path(RENDER_TEST_OUTPUT_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(Program, WallAheadInTheEngine) {
    ZoneBuilder z;
    int brick = brick_texture(z), fl = floor_texture(z), ce = ceiling_texture(z);
    int floor0 = z.floor(0, fl), ceil128 = z.floor(128, ce);
    // The wall reaches 400 to each side at distance 256. Half the screen covers only 160 / 240 *
    // 256 = 170.7 units there, so the wall fills every column.
    int a = z.point(256, 400);
    int b = z.point(256, -400);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, a, b, 0, 0, brick, floor0, ceil128);
    sky_texture(z);
    fs::path dir = fresh_dir("program_wall");
    ASSERT_TRUE(write_zone_files(z, dir.string(), 0, 0, 64));
    std::string output;
    // Frame 1: the player falls one step of gravity (no floor known yet); from frame 2
    // on it stands with the eye 64 above the floor found by the wall pass.
    ASSERT_EQ(run_korvane(dir, "--frames 4 --shot 4:frame4.png", &output), 0) << output;
    EXPECT_NE(output.find("Total frames: 4"), std::string::npos) << output;
    std::vector<uint8_t> frame = read_png_indices((dir / "frame4.png").string());
    ASSERT_EQ(frame.size(), 64000u);
    // With the eye at 64, the wall's edges at 0 and 128 lie 200 / 256 * 64 = 50 rows from row 100.
    // That puts ceiling above row 50, wall in rows 50 to 149 and floor from 150 on.
    for (int y = 0; y < 200; ++y) {
        int code = code_of(frame[static_cast<size_t>(y * 320 + 160)]);
        if (y < 50) {
            EXPECT_TRUE(code == CODE_CEIL_A || code == CODE_CEIL_B) << y;
        } else if (y < 150) {
            EXPECT_TRUE(code == CODE_BRICK || code == CODE_MORTAR) << y;
        } else {
            EXPECT_TRUE(code == CODE_FLOOR_A || code == CODE_FLOOR_B) << y;
        }
    }
}

TEST(Program, SceneWalk) {
    ZoneBuilder z;
    build_scene(z);
    fs::path dir = fresh_dir("program_scene");
    ASSERT_TRUE(write_zone_files(z, dir.string(), 128, 256, 64));
    FILE* script = std::fopen((dir / "walk.txt").c_str(), "w");
    ASSERT_NE(script, nullptr);
    std::fputs("prompt Space\n1 down Up\n30 shot walk30.png\n31 up Up\n31 down Left\n"
               "36 up Left\n36 shot walk36.png\n40 quit\n",
               script);
    std::fclose(script);
    std::string output;
    ASSERT_EQ(run_korvane(dir, "--script walk.txt", &output), 0) << output;
    EXPECT_NE(output.find("Total frames: 40"), std::string::npos) << output;
    for (const char* shot : {"walk30.png", "walk36.png"}) {
        std::vector<uint8_t> frame = read_png_indices((dir / shot).string());
        ASSERT_EQ(frame.size(), 64000u) << shot;
        int sky = 0, floor = 0;
        for (uint8_t p : frame) {
            // Each comparison adds 0 or 1, so these are pixel counts out of 64000. The limits
            // below are coarse: they show that sky and floor were drawn, not where.
            sky += code_of(p) == CODE_SKY || code_of(p) == CODE_CLOUD;
            floor += code_of(p) == CODE_FLOOR_A || code_of(p) == CODE_FLOOR_B;
        }
        EXPECT_GT(sky, 1000) << shot;
        EXPECT_GT(floor, 5000) << shot;
    }
}

// Recording watches the input without changing it: a click that begins and ends between
// two passes is seen by the pass after it (the left button alone jumps), with or without
// --record, and the recording replays it.
TEST(Program, RecordingLeavesAShortClickToThePlayer) {
    ZoneBuilder z;
    int brick = brick_texture(z), fl = floor_texture(z), ce = ceiling_texture(z);
    int floor0 = z.floor(0, fl), ceil128 = z.floor(128, ce);
    int a = z.point(256, 400);
    int b = z.point(256, -400);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, a, b, 0, 0, brick, floor0, ceil128);
    sky_texture(z);
    fs::path dir = fresh_dir("program_click");
    ASSERT_TRUE(write_zone_files(z, dir.string(), 0, 0, 64));
    // ASSERT_NE returns from the lambda only, so a file that cannot be opened is recorded as a
    // failure while the test body goes on.
    auto write = [&](const char* name, const char* text) {
        FILE* file = std::fopen((dir / name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    };
    // Standing from frame 2 on; the jump of pass 4 lifts the eye in frame 5.
    write("still.txt", "prompt Space\n5 shot still.png\n");
    // Press and release both belong to pass 4, so the button is up before and after it. Only code
    // that notices the click itself, not just the final state, can make the player jump.
    write("click.txt", "prompt Space\n4 mouse 0 0 1\n4 mouse 0 0 0\n5 shot click.png\n");
    std::string output;
    ASSERT_EQ(run_korvane(dir, "--script still.txt", &output), 0) << output;
    ASSERT_EQ(run_korvane(dir, "--script click.txt", &output), 0) << output;
    // Both runs of click.txt write click.png, so each result is moved away before the name is used
    // again.
    fs::rename(dir / "click.png", dir / "live.png");
    ASSERT_EQ(run_korvane(dir, "--script click.txt --record rec.txt", &output), 0) << output;
    fs::rename(dir / "click.png", dir / "recorded.png");
    ASSERT_EQ(run_korvane(dir, "--script rec.txt --shot 5:replay.png", &output), 0) << output;

    std::vector<uint8_t> still = read_png_indices((dir / "still.png").string());
    std::vector<uint8_t> live = read_png_indices((dir / "live.png").string());
    ASSERT_EQ(still.size(), 64000u);
    ASSERT_EQ(live.size(), 64000u);
    // Without this check the two comparisons below would also hold if the click were lost in all
    // three runs.
    EXPECT_TRUE(live != still) << "the click makes the player jump";
    EXPECT_TRUE(read_png_indices((dir / "recorded.png").string()) == live) << "with --record";
    EXPECT_TRUE(read_png_indices((dir / "replay.png").string()) == live) << "replayed";
}

// CRC-32 as --frame-crc writes it (zip's and PNG's).
static uint32_t crc_of(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Each string keeps its newline, which is why the expected CRC lines end in one. A file that
// cannot be opened gives an empty list.
static std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> lines;
    FILE* in = std::fopen(file.c_str(), "r");
    if (in == nullptr) return lines;
    char line[256];
    while (std::fgets(line, sizeof line, in) != nullptr) lines.emplace_back(line);
    std::fclose(in);
    return lines;
}

// --smooth 4 headless: three pictures between the frames of every two passes, named
// "PASS.K" after the earlier pass; the frames themselves, the report and the output are
// those of the run without it, and a --shot of a picture is the picture its line names.
TEST(Program, SmoothRunDrawsPicturesBetweenTheSameFrames) {
    ZoneBuilder z;
    build_scene(z);
    fs::path dir = fresh_dir("program_smooth");
    ASSERT_TRUE(write_zone_files(z, dir.string(), 128, 256, 64));
    FILE* script = std::fopen((dir / "walk.txt").c_str(), "w");
    ASSERT_NE(script, nullptr);
    std::fputs("prompt Space\n1 down Up\n12 down Left\n16 up Left\n16 down W\n20 up W\n"
               "20 up Up\n21 down S\n22 up S\n26 down Tab\n27 up Tab\n40 quit\n",
               script);
    std::fclose(script);
    std::string plain, smooth;
    ASSERT_EQ(run_korvane(dir, "--script walk.txt --frame-crc plain.crc", &plain), 0) << plain;
    ASSERT_EQ(run_korvane(dir,
                          "--smooth 4 --script walk.txt --frame-crc smooth.crc --shot 13.2:p.png "
                          "--shot 13:f.png",
                          &smooth),
              0)
        << smooth;
    EXPECT_EQ(smooth, plain);
    EXPECT_NE(plain.find("Total frames: 40"), std::string::npos) << plain;
    std::vector<std::string> frames = lines_of(dir / "plain.crc");
    std::vector<std::string> all = lines_of(dir / "smooth.crc");
    ASSERT_EQ(frames.size(), 40u);
    // 40 passes have 39 gaps of three pictures each, 157 lines in all. The loop below consumes
    // exactly that many, so this check also keeps its index in range.
    ASSERT_EQ(all.size(), 40u + 39u * 3u);
    std::vector<std::string> steps;
    std::string p13;
    size_t at = 0;
    for (int pass = 1; pass <= 40; ++pass) {
        // rfind with position 0 tests only the start of the line. The trailing space keeps pass 1
        // from matching "13 " or "1.1 ".
        EXPECT_EQ(all[at].rfind(std::to_string(pass) + " ", 0), 0u) << all[at];
        steps.push_back(all[at++]);
        // Pass 40 has no later frame to lead to, so no picture lines follow it.
        for (int k = 1; k < 4 && pass < 40; ++k, ++at) {
            std::string name = std::to_string(pass) + "." + std::to_string(k) + " ";
            EXPECT_EQ(all[at].rfind(name, 0), 0u) << all[at];
            if (pass == 13 && k == 2) p13 = all[at];
        }
    }
    EXPECT_TRUE(steps == frames) << "the frames of the passes are the same";
    std::vector<uint8_t> picture = read_png_indices((dir / "p.png").string());
    std::vector<uint8_t> frame = read_png_indices((dir / "f.png").string());
    ASSERT_EQ(picture.size(), 64000u);
    ASSERT_EQ(frame.size(), 64000u);
    char expected[32];
    std::snprintf(expected, sizeof expected, "13.2 %08x\n", crc_of(picture));
    EXPECT_EQ(p13, expected);
    std::snprintf(expected, sizeof expected, "13 %08x\n", crc_of(frame));
    // steps counts from 0, so pass 13 is entry 12.
    EXPECT_EQ(steps[12], expected);
    // At pass 13 the script holds both Up and Left, so the view is moving and a picture between
    // two frames should differ from the earlier one.
    EXPECT_TRUE(picture != frame);
}

#endif
