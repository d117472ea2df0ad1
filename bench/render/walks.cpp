// The walks of the renderer benchmark: recorded once, drawn again from their records.
#include "walks.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "baseline.h"
#include "engine.h"
#include "fixture.h"
#include "platform/platform.h"
#include "scene_loop.h"
#include "script.h"
#include "session.h"
#include "smooth.h"
#include "world/control.h"

namespace {

// Copies the globals by value: for Pix that is the pointer, not the pixels. walk_install can
// therefore bring this world back only while the memory it points to still holds it.
WorldGlobals save_globals() {
    return {Screen, RaySlopes, world_arrays(), SinCos, Pix, VDraws, VLines, HLines};
}

// A count of zero or less gives an empty vector, and nothing is read through from.
template <class T> void keep(std::vector<T>* into, const T* from, int16_t count) {
    into->assign(from, from + (count > 0 ? count : 0));
}

// Writes as many elements as were kept, so the live array must be the one they were taken from, or
// one at least as long. An empty vector's data() may be null, which memcpy must not be given.
template <class T> void put_back(T* into, const std::vector<T>& from) {
    if (!from.empty()) std::memcpy(static_cast<void*>(into), from.data(), from.size() * sizeof(T));
}

FrameState keep_state() {
    FrameState s;
    s.ThePlayer = ThePlayer;
    keep(&s.Textures, Textures, TextureCount);
    keep(&s.Effects, Effects, EffectCount);
    keep(&s.Walls, Walls, WallCount);
    keep(&s.Floors, Floors, FloorCount);
    return s;
}

// The walk being recorded: the listener appends to it.
Walk* Recording = nullptr;

// Run-length codes the order in which columns and spans were drawn: column, column, span, column
// becomes {columns, 2}, {spans, 1}, {columns, 1}. The size test makes a new frame open its own
// segment even where the last frame ended with the same kind, so record_frame must push to
// FirstSegment before it draws.
void add_to_segment(bool spans) {
    std::vector<Walk::Segment>& segments = Recording->Segments;
    if (segments.size() > Recording->FirstSegment.back() && segments.back().Spans == spans) {
        ++segments.back().Count;
    } else {
        segments.push_back({spans, 1});
    }
}

void record_column(const DrawnColumn& run) {
    Recording->Columns.push_back(run);
    Recording->ColumnPixels += run.Rows;
    add_to_segment(false);
}
void record_span(const DrawnSpan& run) {
    Recording->Spans.push_back(run);
    Recording->SpanPixels += run.Count;
    add_to_segment(true);
}
const RunListener Recorder = {record_column, record_span};

// Draws the frame with the world as it is now, keeping the state before it, its runs and
// its checksum.
void record_frame(Walk* walk) {
    // The state is taken before the drawing, because a replay has to start from what the renderer
    // was given, not from what it left behind.
    walk->Frames.push_back(keep_state());
    walk->FirstColumn.push_back(walk->Columns.size());
    walk->FirstSpan.push_back(walk->Spans.size());
    walk->FirstSegment.push_back(walk->Segments.size());
    Recording = walk;
    DrawnRunListener = &Recorder;
    // The pixel counter runs on from frame to frame, so the frame's own share is the difference
    // across the draw.
    int64_t drawn = render_drawn_pixels();
    walk_draw(*walk);
    walk->DrawnPixels += render_drawn_pixels() - drawn;
    // With the listener off again, the draws of check_replay and of the timed rounds add nothing
    // to the walk.
    DrawnRunListener = nullptr;
    // Clips each record's columns to the screen: one from -5 up to 10 counts 10, and one wholly
    // off the screen ends at or before its first column and counts nothing.
    for (int32_t i = 0; i < VDrawCount; ++i) {
        const VDraw& r = VDraws[i];
        int32_t first = r.FirstColumn < 0 ? 0 : r.FirstColumn;
        int32_t end = r.EndColumn > Screen.Width ? Screen.Width : r.EndColumn;
        if (end > first) walk->RecordColumns += end - first;
    }
    walk->Crcs.push_back(crc32_of(Pix, static_cast<size_t>(Screen.pixels())));
}

// Adds one closing entry to each index, so that the last frame's end can be read as entry f + 1
// like any other's. walk_baseline reads it, so this has to run before a walk is replayed.
void end_recording(Walk* walk) {
    walk->FirstColumn.push_back(walk->Columns.size());
    walk->FirstSpan.push_back(walk->Spans.size());
    walk->FirstSegment.push_back(walk->Segments.size());
}

// Every frame drawn again from its record is the frame the walk drew, and so is every
// frame of the baseline: it does the renderer's pixel work, all of it and nothing else.
void check_replay(const Walk& walk) {
    walk_install(walk);
    for (size_t f = 0; f < walk.Frames.size(); ++f) {
        walk_restore(walk, f);
        walk_draw(walk);
        if (crc32_of(Pix, static_cast<size_t>(Screen.pixels())) != walk.Crcs[f]) {
            std::fprintf(stderr, "render_bench: %s: frame %zu drawn again differs\n",
                         walk.Name.c_str(), f + 1);
            std::exit(1);
        }
        // Clears the renderer's picture first; otherwise a run missing from the record would go
        // unnoticed, its pixels being there already.
        std::memset(Pix, 0, static_cast<size_t>(Screen.pixels()));
        walk_baseline(walk, f);
        if (crc32_of(Pix, static_cast<size_t>(Screen.pixels())) != walk.Crcs[f]) {
            std::fprintf(stderr, "render_bench: %s: the baseline's frame %zu differs\n",
                         walk.Name.c_str(), f + 1);
            std::exit(1);
        }
    }
}

// The scene's walk, as the benchmark has always walked it.
constexpr int SCENE_FRAMES = 3000;

// The checksums the frame corpus holds for a walk: the `PASS CRC` lines of NAME.crc.
std::vector<uint32_t> corpus_crcs(const std::string& file) {
    // A file that cannot be opened gives an empty list, which demo_walk then finds different from
    // the frames it drew.
    std::ifstream in(file);
    std::vector<uint32_t> crcs;
    std::string line;
    while (std::getline(in, line)) {
        unsigned pass = 0, crc = 0;
        // Both numbers must be read, and the pass number is then dropped. The test for a dot is
        // needed because "3 0.5" would otherwise pass as 3 and 0.
        if (std::sscanf(line.c_str(), "%u %x", &pass, &crc) == 2 && line.find('.') == line.npos)
            crcs.push_back(crc);
    }
    return crcs;
}

} // namespace

// The common reflected CRC-32; no bytes at all give 0. The table is built on the first call, and
// entry 1 tells whether that has happened, since entry 0 is 0 even in a finished table.
uint32_t crc32_of(const uint8_t* bytes, size_t count) {
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial
            // is applied without a branch.
            for (int b = 0; b < 8; ++b) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            table[i] = c;
        }
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    return ~crc;
}

// Makes this walk's world the current one. It must come before walk_restore, walk_draw or
// walk_baseline whenever another walk was current, as those work through the globals set here. The
// records are set up last, with the walk's screen and arrays already in place.
void walk_install(const Walk& walk) {
    const WorldGlobals& g = walk.World;
    Screen = g.Screen;
    RaySlopes = g.RaySlopes;
    world_set_arrays(g.Arrays);
    SinCos = g.SinCos;
    Pix = g.Pix;
    VDraws = g.VDraws;
    VLines = g.VLines;
    HLines = g.HLines;
    render_setup_records();
}

void walk_restore(const Walk& walk, size_t frame) {
    const FrameState& s = walk.Frames[frame];
    ThePlayer = s.ThePlayer;
    put_back(Textures, s.Textures);
    put_back(Effects, s.Effects);
    put_back(Walls, s.Walls);
    put_back(Floors, s.Floors);
}

// Columns and spans lie in two separate lists, each with its own cursor; the segments say which
// list goes on next and for how many runs. Keeping the drawn order matters because a masked column
// leaves the pixels under its zero texels as earlier runs made them.
void walk_baseline(const Walk& walk, size_t frame) {
    const DrawnColumn* columns = walk.Columns.data() + walk.FirstColumn[frame];
    const DrawnSpan* spans = walk.Spans.data() + walk.FirstSpan[frame];
    for (size_t i = walk.FirstSegment[frame]; i < walk.FirstSegment[frame + 1]; ++i) {
        const Walk::Segment& s = walk.Segments[i];
        if (s.Spans) {
            baseline_spans(Pix, spans, s.Count);
            spans += s.Count;
        } else {
            baseline_columns(Pix, Screen.Width, columns, s.Count);
            columns += s.Count;
        }
    }
}

void walk_draw(const Walk& walk) {
    if (walk.Animated) {
        render_step();
        return;
    }
    // The scene's frames leave the world's animation out (the fixture's draw_frame,
    // without the presentation).
    for (int16_t pass = 1;; ++pass) {
        // The points are transformed anew before each wall pass; the loop ends when wall_pass
        // returns 0 or after WALL_PASSES passes, and runs at least once.
        transform_points();
        if (wall_pass(pass) == 0 || pass >= WALL_PASSES) break;
    }
    object_pass();
    for (int16_t x = 0; x < Screen.Width; ++x) first_column_pass(x);
    hand_over();
    for (int16_t x = 0; x < Screen.Width; ++x) second_column_pass(x);
}

Walk& scene_walk() {
    static Walk walk;
    // Frames doubles as the mark that the walk is recorded: later calls return the same object
    // without drawing.
    if (!walk.Frames.empty()) return walk;
    walk.Name = "scene";
    render_test_setup();
    ZoneBuilder z;
    Scene scene = build_scene(z);
    z.install();
    smooth_allocate();
    clear_frame();
    walk.World = save_globals();
    for (const ScenePose& p : scene_loop(SCENE_FRAMES)) {
        set_player(p.X, p.Y, 64, p.Heading, p.Look, p.Horizon);
        // The offset adds up from frame to frame; a replay still gets each frame's value, because
        // keep_state copies the effects after this step.
        Effects[scene.yard_effect].OffsetU += 5461; // the moving floor
        record_frame(&walk);
    }
    end_recording(&walk);
    check_replay(walk);
    return walk;
}

Walk& demo_walk(int32_t scale) {
    static std::map<int32_t, Walk> walks;
    // The nested demo_walk(1) below may insert into the same map; a std::map keeps references to
    // its elements valid through that.
    Walk& walk = walks[scale];
    if (!walk.Frames.empty()) return walk;
    walk.Name = "demo" + std::to_string(scale);
    scene_walk(); // the process's setup
    if (scale != 1) demo_walk(1);
    // Comes after the nested walks, which set up screens of their own.
    screen_setup(scale, SCREEN_CLASSIC_WIDTH);
    if (chdir(RENDER_BENCH_DEMO_DIR) != 0) {
        std::fprintf(stderr, "render_bench: no demo in %s (make demo builds it)\n",
                     RENDER_BENCH_DEMO_DIR);
        std::exit(1);
    }
    SessionConfig session;
    session.Headless = true;
    session.HaveScript = true;
    std::string error;
    if (!script_load(RENDER_BENCH_DEMO_WALK, &session.Input, &error)) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        std::exit(1);
    }
    script_sort(&session.Input);
    session_start(session);
    // Start-up as the engine's, its text kept off the benchmark's output.
    std::fflush(stdout);
    // Keeps the real output under a second descriptor while stdout goes to /dev/null. The flush
    // before it sends out earlier text, and the one after start-up empties the buffer before dup2
    // puts the output back, or the start-up's text would appear after all.
    int out = dup(1);
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    engine_startup();
    std::fflush(stdout);
    dup2(out, 1);
    close(out);
    walk.Animated = true;
    walk.World = save_globals();
    // The script's input and the player's movement come before the recording, so the kept state
    // already holds this pass's player.
    for (int32_t pass = 1; QuitFlag == 0; ++pass) {
        session_before_pass(pass);
        player_control();
        record_frame(&walk);
    }
    end_recording(&walk);
    const std::vector<uint32_t> corpus = corpus_crcs(RENDER_BENCH_DEMO_CRCS);
    // Only the walk at scale 1 is compared with the corpus; other scales record that walk first,
    // so they too depend on its passing.
    if (scale == 1 && corpus != walk.Crcs) {
        std::fprintf(stderr, "render_bench: the demo's walk does not draw the corpus's frames\n");
        std::exit(1);
    }
    check_replay(walk);
    return walk;
}

// Width 0 gives the bare room, the walk that the posts' cost is measured against.
Walk& posts_walk(int32_t width) {
    static std::map<int32_t, Walk> walks;
    Walk& walk = walks[width];
    if (!walk.Frames.empty()) return walk;
    walk_install(demo_walk()); // the engine is set up, its buffers are shared
    walk.Name = "posts" + std::to_string(width);
    constexpr uint16_t ROOM = WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE;
    ZoneBuilder z;
    int brick = brick_texture(z), stone = stone_texture(z), fl = floor_texture(z);
    int ce = ceiling_texture(z);
    int floor0 = z.floor(0, fl), ceiling = z.floor(256, ce);
    // The room, its walls going clockwise round it.
    int a = z.point(-500, 1500), b = z.point(2500, 1500), c = z.point(2500, -1500),
        d = z.point(-500, -1500);
    z.wall(ROOM, a, b, 0, 0, brick, floor0, ceiling);
    z.wall(ROOM, b, c, 0, 0, brick, floor0, ceiling);
    z.wall(ROOM, c, d, 0, 0, brick, floor0, ceiling);
    z.wall(ROOM, d, a, 0, 0, brick, floor0, ceiling);
    if (width > 0) {
        // 9 x 10 posts 24 units high, 700 to 1500 ahead, facing the eye: low walls that
        // the room is seen over.
        for (int i = 0; i < 9; ++i) {
            for (int j = 0; j < 10; ++j) {
                // x runs from 700 to 1500 and y from -360 to 360. Width 12 puts a post's ends 6 to
                // either side; the halves are whole numbers, so 13 would also give 12.
                int32_t x = 700 + 100 * i, y = -360 + 80 * j;
                int p1 = z.point(x, y + width / 2), p2 = z.point(x, y - width / 2);
                z.wall(WALL_VISIBLE | WALL_BOTEDGE, p1, p2, 0, 24, stone, floor0);
            }
        }
    }
    sky_texture(z);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("render_bench_" + walk.Name);
    std::filesystem::create_directories(dir);
    // The order counts: the files are written, the directory entered, and only then is the zone
    // read by its bare name. The first step that fails ends the program.
    if (!write_zone_files(z, dir.string(), 0, 0, 64) || chdir(dir.c_str()) != 0 ||
        read_zone_file("KORVANE.ZON") != 0) {
        std::fprintf(stderr, "render_bench: cannot make the %s zone in %s\n", walk.Name.c_str(),
                     dir.c_str());
        std::exit(1);
    }
    std::filesystem::remove_all(dir);
    render_setup_records();
    walk.World = save_globals();
    for (int f = 0; f < 600; ++f) {
        // The player stands still and turns between -8 and 8, a little under three full swings in
        // 600 frames (600 x 0.03 = 18 radians).
        set_player(0, 0, 64, static_cast<int16_t>(std::lround(8 * std::sin(f * 0.03))));
        record_frame(&walk);
    }
    end_recording(&walk);
    check_replay(walk);
    return walk;
}
