// korvane --watch run headless while the test changes its files between two steps (the
// script's `wait` holds the run until the test says it is done): each change is drawn
// from the step after the next with the player where they stood, a refusal keeps the
// old world and says why, a file half written is not loaded, and a run with --watch and
// no change is the run without it.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "host/host.h"
#include "reload_fixture.h"

extern char** environ;

namespace {

using namespace reload;

// Where the player stands in every run: in the hall, facing the east wall's bricks and
// the opening.
const char* const START = "--start 200,256,30";

fs::path run_dir(const std::string& name) {
    fs::path dir = fresh_dir("program/" + name);
    fs::copy_file(KORVANE_MATH_TABLE, dir / "MATH.TBL");
    return dir;
}

struct Engine {
    pid_t Pid = -1;
    fs::path Dir;
};

// korvane --headless with these options, in dir, in the background.
Engine start(const fs::path& dir, const std::string& options) {
    Engine e;
    e.Dir = dir;
    std::string command = "cd '" + dir.string() + "' && exec '" KORVANE_PROGRAM "' --headless " +
                          options + " >out.txt 2>err.txt </dev/null";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&e.Pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        e.Pid = -1;
    return e;
}

// The exit code, or -1 when the run has not ended within a minute (it is then stopped).
int finish(Engine& e) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (e.Pid > 0) {
        int status = 0;
        pid_t done = ::waitpid(e.Pid, &status, WNOHANG);
        if (done == e.Pid) {
            e.Pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() > until) {
            ::kill(e.Pid, SIGKILL);
            ::waitpid(e.Pid, &status, 0);
            e.Pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

int run(const fs::path& dir, const std::string& options) {
    Engine e = start(dir, options);
    return finish(e);
}

// Until the running engine has made this file (a screenshot after a frame).
bool appears(const fs::path& file) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void touch(const fs::path& file) {
    write_file_bytes(file, "");
}

// The frame checksums of --frame-crc, by pass.
std::map<int, std::string> frame_crcs(const fs::path& file) {
    std::map<int, std::string> crcs;
    std::istringstream in(read_file(file));
    std::string pass, crc;
    while (in >> pass >> crc)
        if (pass.find('.') == std::string::npos) crcs[std::stoi(pass)] = crc;
    return crcs;
}

// The frames of a run that does nothing but stand, from a start with the variant.
std::map<int, std::string> standing_frames(const std::string& name, const Variant& v, int frames) {
    fs::path dir = run_dir(name);
    EXPECT_TRUE(write_variant(dir, v));
    EXPECT_EQ(run(dir, std::string(START) + " --frames " + std::to_string(frames) +
                           " --frame-crc crc.txt"),
              0);
    return frame_crcs(dir / "crc.txt");
}

struct PngBytes {
    std::string Bytes;
    size_t At = 0;
};

void read_png_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngBytes*>(png_get_io_ptr(png));
    if (source->At + count > source->Bytes.size()) png_error(png, "short file");
    std::memcpy(out, source->Bytes.data() + source->At, count);
    source->At += count;
}

// A screenshot of any size: its width, height and palette indices.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    uint8_t at(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};
Picture png_picture(const fs::path& path) {
    static PngBytes source;
    static Picture picture;
    source = PngBytes{read_file(path), 0};
    picture = Picture{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &source, read_png_bytes);
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8) {
        picture.Width = int(png_get_image_width(png, info));
        picture.Height = int(png_get_image_height(png, info));
        picture.Pixels.resize(size_t(picture.Width) * size_t(picture.Height));
        for (int y = 0; y < picture.Height; ++y)
            png_read_row(png, picture.Pixels.data() + size_t(y) * size_t(picture.Width), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

// The palette indices of a 320 x 200 screenshot (nothing when it is not one).
std::vector<uint8_t> png_indices(const fs::path& path) {
    Picture p = png_picture(path);
    if (p.Width != 320 || p.Height != 200) return {};
    return p.Pixels;
}

// A run with --watch in which `change` happens between steps 10 and 11.
struct ChangedRun {
    int Exit;
    std::map<int, std::string> Frames;
    std::string Errors;
};
ChangedRun run_with_change(const fs::path& dir, const std::string& script,
                           const std::function<void()>& change, const std::string& more = "") {
    write_file_bytes(dir / "s.txt", script);
    Engine e =
        start(dir, std::string("--watch ") + START + " --script s.txt --frame-crc crc.txt " + more);
    ChangedRun r{};
    if (appears(dir / "ready.png")) change();
    r.Exit = finish(e);
    r.Frames = frame_crcs(dir / "crc.txt");
    r.Errors = read_file(dir / "err.txt");
    return r;
}

const char* const CHANGE_AT_11 = "10 shot ready.png\n11 wait go\n12 shot after.png\n";

TEST(WatchRun, WithoutChangesItIsTheRunWithoutWatch) {
    fs::path plain = run_dir("plain"), watched = run_dir("watched");
    const std::string walk = "1 down Up\n9 up Up\n10 down Left\n14 up Left\n16 down W\n18 up W\n";
    for (const fs::path& dir : {plain, watched}) {
        ASSERT_TRUE(write_variant(dir, {}));
        write_file_bytes(dir / "s.txt", walk);
    }
    const std::string options = " --script s.txt --frame-crc crc.txt --smooth 2";
    ASSERT_EQ(run(plain, options), 0);
    ASSERT_EQ(run(watched, "--watch" + options), 0);
    EXPECT_EQ(read_file(plain / "crc.txt"), read_file(watched / "crc.txt"));
    EXPECT_EQ(read_file(plain / "out.txt"), read_file(watched / "out.txt")); // the memory too
    EXPECT_EQ(read_file(watched / "err.txt"), "");
    EXPECT_EQ(frame_crcs(watched / "crc.txt").size(), 19u);
}

// The zone saved between steps 10 and 11 is drawn from step 12 with the player where
// they stood: the frame of a start with the new zone at that place, after its first
// step; before, the frames of the old one.
TEST(WatchRun, ZoneReplacedBetweenStepsIsDrawnWithThePlayerKept) {
    Variant b;
    b.HallFloor = 16; // the player is seated 16 higher
    b.StartX = 700;   // the zone's own start is elsewhere
    b.StartY = 100;
    const auto old_frames = standing_frames("zone_old", {}, 12);
    const auto new_frames = standing_frames("zone_new", b, 2);

    fs::path dir = run_dir("zone");
    ASSERT_TRUE(write_variant(dir, {}));
    ChangedRun r = run_with_change(dir, CHANGE_AT_11, [&] {
        ASSERT_TRUE(replace_with_variant(dir, b, {"KORVANE.ZON"}));
        touch(dir / "go");
    });
    ASSERT_EQ(r.Exit, 0) << r.Errors;
    EXPECT_EQ(r.Errors, "");
    ASSERT_EQ(r.Frames.size(), 13u);
    for (int pass = 1; pass <= 10; ++pass) EXPECT_EQ(r.Frames[pass], old_frames.at(pass)) << pass;
    EXPECT_EQ(r.Frames[12], new_frames.at(2));
}

// A texture replaced the same way changes that texture's pixels and no others: against
// a reload of the same files, only the bricks differ; and the frame is a start's with
// the new texture.
TEST(WatchRun, TextureReplacedChangesOnlyItsPixels) {
    Variant stone;
    stone.StoneForBrick = true;
    const auto new_frames = standing_frames("texture_new", stone, 2);

    fs::path same = run_dir("texture_same"), changed = run_dir("texture_changed");
    for (const fs::path& dir : {same, changed}) ASSERT_TRUE(write_variant(dir, {}));
    ChangedRun a = run_with_change(same, CHANGE_AT_11, [&] {
        ASSERT_TRUE(replace_file(same / "T0.TEX", read_file(same / "T0.TEX")));
        touch(same / "go");
    });
    ChangedRun b = run_with_change(changed, CHANGE_AT_11, [&] {
        ASSERT_TRUE(replace_with_variant(changed, stone, {"T0.TEX"}));
        touch(changed / "go");
    });
    ASSERT_EQ(a.Exit, 0);
    ASSERT_EQ(b.Exit, 0);
    EXPECT_EQ(b.Frames[12], new_frames.at(2));

    const std::vector<uint8_t> before = png_indices(same / "after.png");
    const std::vector<uint8_t> after = png_indices(changed / "after.png");
    ASSERT_EQ(before.size(), 64000u);
    ASSERT_EQ(after.size(), 64000u);
    int differing = 0, elsewhere = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        ++differing;
        int code = code_of(before[i]);
        if (code != CODE_BRICK && code != CODE_MORTAR) ++elsewhere;
        code = code_of(after[i]);
        if (code != CODE_STONE_A && code != CODE_STONE_B) ++elsewhere;
    }
    EXPECT_GT(differing, 2000);
    EXPECT_EQ(elsewhere, 0);
}

// The palette's colours read from a screenshot: 256 entries of red, green, blue, as the
// DAC's 6-bit values (stored v * 4 + v / 16).
std::vector<uint8_t> png_palette(const fs::path& path) {
    std::vector<uint8_t> rgb;
    static PngBytes source;
    source = PngBytes{read_file(path), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &source, read_png_bytes);
    png_read_info(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0)
        for (int i = 0; i < count; ++i)
            rgb.insert(rgb.end(), {uint8_t(colours[i].red >> 2), uint8_t(colours[i].green >> 2),
                                   uint8_t(colours[i].blue >> 2)});
    png_destroy_read_struct(&png, &info, nullptr);
    return rgb;
}

// A new palette reaches the screen: the colours after the save are the new file's.
TEST(WatchRun, PaletteReplacedReachesTheScreen) {
    fs::path dir = run_dir("palette");
    ASSERT_TRUE(write_variant(dir, {}));
    const std::string old_palette = read_file(dir / "PALETTE.PAL");
    std::string new_palette = old_palette;
    for (size_t i = 0; i < 768; ++i) new_palette[i] = char(63 - uint8_t(new_palette[i]));
    ChangedRun r = run_with_change(dir, CHANGE_AT_11, [&] {
        ASSERT_TRUE(replace_file(dir / "PALETTE.PAL", new_palette));
        touch(dir / "go");
    });
    ASSERT_EQ(r.Exit, 0);
    EXPECT_EQ(png_palette(dir / "ready.png"),
              std::vector<uint8_t>(old_palette.begin(), old_palette.begin() + 768));
    EXPECT_EQ(png_palette(dir / "after.png"),
              std::vector<uint8_t>(new_palette.begin(), new_palette.begin() + 768));
}

// Refused saves: the old world goes on as it was (its frames those of a run without the
// save once the message has gone), the message is printed, the run ends with 0; the next
// save is tried again and drawn.
TEST(WatchRun, RefusedSaveKeepsTheOldWorldAndTheNextIsTried) {
    Variant extra;
    extra.ExtraTexture = true;
    Variant b;
    b.HallFloor = 16;
    struct Case {
        const char* Name;
        std::function<bool(const fs::path&)> Spoil, Mend;
        const char* Message;
        Variant Mended;
    };
    const Case cases[] = {
        {"damaged zone",
         [](const fs::path& dir) { return replace_file(dir / "KORVANE.ZON", "CZ\x01\x02garbage"); },
         [&](const fs::path& dir) { return replace_with_variant(dir, b, {"KORVANE.ZON"}); },
         "Bad zone file format!", b},
        {"texture not there yet",
         [&](const fs::path& dir) { return replace_with_variant(dir, extra, {"KORVANE.ZON"}); },
         [&](const fs::path& dir) { return replace_with_variant(dir, extra, {"T8.TEX"}); },
         "Cannot open TEX file T8.TEX", extra},
    };
    const auto old_frames = standing_frames("refused_old", {}, 72);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto mended_frames = standing_frames("refused_mended", c.Mended, 2);
        fs::path dir = run_dir("refused");
        ASSERT_TRUE(write_variant(dir, {}));
        ChangedRun r = run_with_change(
            dir, "10 shot ready.png\n11 wait go\n69 shot mid.png\n70 wait go2\n72 quit\n", [&] {
                ASSERT_TRUE(c.Spoil(dir));
                touch(dir / "go");
                ASSERT_TRUE(appears(dir / "mid.png"));
                ASSERT_TRUE(c.Mend(dir));
                touch(dir / "go2");
            });
        EXPECT_EQ(r.Exit, 0);
        EXPECT_EQ(r.Errors, std::string("korvane: KORVANE.ZON not reloaded: ") + c.Message + "\n");
        ASSERT_EQ(r.Frames.size(), 72u);
        for (int pass = 1; pass <= 10; ++pass) EXPECT_EQ(r.Frames[pass], old_frames.at(pass));
        // The message over the old world for four seconds' steps, then the old world alone.
        for (int pass = 11; pass < 11 + 48; ++pass)
            EXPECT_NE(r.Frames[pass], old_frames.at(pass)) << pass;
        for (int pass = 11 + 48; pass < 70; ++pass)
            EXPECT_EQ(r.Frames[pass], old_frames.at(pass)) << pass;
        EXPECT_EQ(r.Frames[71], mended_frames.at(2));
    }
}

// The lines of the refusal's box, read back from the picture cell by cell against the
// font: the box starts 4 pixels (of 320 x 200) in from the top left corner, its text 4
// further in, 8 x 8 characters on lines 10 apart. A cell of a colour other than the
// box's and the text's ends a line; a line whose first cell is not in the box ends the
// box. A character not in the font reads as '?'.
std::vector<std::string> box_lines(const Picture& p) {
    std::vector<std::string> lines;
    const int n = p.Height / 200;
    const uint8_t box = p.at(4 * n, 4 * n);
    int text = -1;
    for (int line = 0;; ++line) {
        const int y0 = (8 + 10 * line) * n;
        if (y0 + 8 * n > p.Height) break;
        std::string read;
        for (int x0 = 8 * n; x0 + 8 * n <= p.Width; x0 += 8 * n) {
            uint8_t cell[8] = {};
            bool foreign = false;
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    const uint8_t pixel = p.at(x0 + c * n, y0 + r * n);
                    if (pixel == box) continue;
                    if (text < 0) text = pixel;
                    if (pixel == text) {
                        cell[r] = uint8_t(cell[r] | (0x80 >> c));
                    } else {
                        foreign = true;
                    }
                }
            if (foreign) break;
            char ch = '?';
            for (int k = 32; k < 127; ++k)
                if (std::memcmp(host_font_glyph(uint8_t(k)), cell, 8) == 0) {
                    ch = char(k);
                    break;
                }
            read += ch;
        }
        if (read.empty()) break;
        lines.push_back(read.substr(0, read.find_last_not_of(' ') + 1));
    }
    return lines;
}

// A refusal longer than a line of the box is shown whole at every size of the screen:
// broken between words onto further lines, a word longer than a line (the zone's long
// name) broken where the line ends, every line inside the screen.
TEST(WatchRun, RefusalIsShownWholeOnEveryScreen) {
    const std::string zone =
        "the-hall-and-the-cellars-as-saved-by-the-editor-on-the-third-evening-of-work.ZON";
    struct Case {
        const char* Hires;
        const char* Wide;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"1",
         "4:3",
         {"Not reloaded: the-hall-and-the-cellars", "-as-saved-by-the-editor-on-the-third-e",
          "vening-of-work.ZON", "T0.TEX is shorter than its header", "says!"}},
        {"2",
         "16:10",
         {"Not reloaded: the-hall-and-the-cellars-as-save",
          "d-by-the-editor-on-the-third-evening-of-work.Z", "ON",
          "T0.TEX is shorter than its header says!"}},
        {"3",
         "16:9",
         {"Not reloaded: the-hall-and-the-cellars-as-saved-by-",
          "the-editor-on-the-third-evening-of-work.ZON",
          "T0.TEX is shorter than its header says!"}},
        {"4",
         "21:9",
         {"Not reloaded: the-hall-and-the-cellars-as-saved-by-the-editor-on-the",
          "-third-evening-of-work.ZON", "T0.TEX is shorter than its header says!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Hires) + " " + c.Wide);
        fs::path dir = run_dir("long_refusal");
        ASSERT_TRUE(write_variant(dir, {}));
        fs::rename(dir / "KORVANE.ZON", dir / zone);
        ChangedRun r = run_with_change(
            dir, "10 shot ready.png\n11 wait go\n12 shot refused.png\n13 quit\n",
            [&] {
                ASSERT_TRUE(replace_file(dir / "T0.TEX", read_file(dir / "T0.TEX").substr(0, 20)));
                touch(dir / "go");
            },
            "--zone " + zone + " --hires " + c.Hires + " --wide " + c.Wide);
        ASSERT_EQ(r.Exit, 0) << r.Errors;
        EXPECT_EQ(r.Errors,
                  "korvane: " + zone + " not reloaded: T0.TEX is shorter than its header says!\n");
        const Picture p = png_picture(dir / "refused.png");
        ASSERT_EQ(p.Height, 200 * std::stoi(c.Hires));
        EXPECT_EQ(box_lines(p), c.Lines);
    }
}

// A file written in place in two halves: held open by its writer, it is not read until
// it is closed; closed between the halves, it is refused as unfinished and read again
// once complete. Either way the complete file is what is drawn.
TEST(WatchRun, FileWrittenInTwoHalvesIsNotLoadedHalfWritten) {
    Variant b;
    b.HallFloor = 16;
    Variant stone;
    stone.StoneForBrick = true;
    struct Case {
        const char* Name;
        const char* File;
        Variant Next;
        bool CloseBetween;
        const char* Errors;
    };
    const Case cases[] = {
        {"zone held open", "KORVANE.ZON", b, false, ""},
        {"texture closed between", "T0.TEX", stone, true,
         "korvane: KORVANE.ZON not reloaded: T0.TEX is shorter than its header says!\n"},
    };
    const auto old_frames = standing_frames("halves_old", {}, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto new_frames = standing_frames("halves_new", c.Next, 2);
        fs::path dir = run_dir("halves");
        ASSERT_TRUE(write_variant(dir, {}));
        fs::path next = dir / "next";
        fs::create_directories(next);
        ASSERT_TRUE(write_variant(next, c.Next));
        const std::string bytes = read_file(next / c.File);
        const size_t half = bytes.size() / 2;
        const fs::path target = dir / c.File;
        ChangedRun r = run_with_change(
            dir, "10 shot ready.png\n11 wait go\n14 shot half.png\n15 wait go2\n16 quit\n", [&] {
                int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, bytes.data(), half), ssize_t(half));
                if (c.CloseBetween) ::close(fd);
                touch(dir / "go");
                ASSERT_TRUE(appears(dir / "half.png"));
                if (c.CloseBetween) fd = ::open(target.c_str(), O_WRONLY | O_APPEND);
                ASSERT_EQ(::write(fd, bytes.data() + half, bytes.size() - half),
                          ssize_t(bytes.size() - half));
                ::close(fd);
                touch(dir / "go2");
            });
        EXPECT_EQ(r.Exit, 0);
        EXPECT_EQ(r.Errors, c.Errors);
        ASSERT_EQ(r.Frames.size(), 16u);
        for (int pass = 1; pass <= 10; ++pass) EXPECT_EQ(r.Frames[pass], old_frames.at(pass));
        if (!c.CloseBetween) { // nothing read before the writer is done
            for (int pass = 11; pass <= 14; ++pass) EXPECT_EQ(r.Frames[pass], old_frames.at(pass));
        }
        EXPECT_EQ(r.Frames[16], new_frames.at(2));
    }
}

// The script's wait: the run goes on once the file is there, and a file that is there
// already holds nothing.
TEST(WatchRun, ScriptWaitHoldsTheRunUntilTheFileExists) {
    fs::path dir = run_dir("wait");
    ASSERT_TRUE(write_variant(dir, {}));
    write_file_bytes(dir / "s.txt",
                     "2 shot ready.png\n3 wait go\n3 shot three.png\n4 wait MATH.TBL\n5 quit\n");
    Engine e = start(dir, "--script s.txt --frame-crc crc.txt");
    ASSERT_TRUE(appears(dir / "ready.png"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(dir / "three.png")); // held before the third frame
    touch(dir / "go");
    EXPECT_EQ(finish(e), 0);
    EXPECT_EQ(frame_crcs(dir / "crc.txt").size(), 5u);
}

} // namespace
