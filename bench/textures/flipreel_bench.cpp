// flipreel building a 32-frame texture from a list of 64 x 64 GIF pictures, the whole
// program timed from its start to its end, in these cases run in turn:
//   shared  every picture has the same colour table (one animation saved frame by frame)
//   own     every picture has a colour table of its own (each frame reduced on its own)
//   one     a list of the first picture alone: what a build costs besides its frames
//   start   flipreel --help: the program starting and ending
// Each case runs many times; the median and quartiles are printed, with a checksum of the
// texture written, the build once the program has started (shared - start) and what each
// frame after the first adds, (shared - one) / 31, both from the runs side by side. Given a
// second flipreel (another build), both run in turn on the same lists, their textures
// are compared byte for byte and the ratios of their figures printed.
// With --write DIR it only writes the palette, pictures and lists into DIR (to profile).
// --side N makes the pictures N x N (at most 252) instead of 64 x 64, and
// FLIPREEL_THREADS in the environment reaches flipreel.
//
//   flipreel_bench [--side N] [OTHER_FLIPREEL]
//   flipreel_bench [--side N] --write DIR
#include <fcntl.h>
#include <gif_lib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

int Side = 64; // the pictures are Side x Side
constexpr int FRAMES = 32;
constexpr int RUNS = 150;

// A flame rising through the frames, 256 levels of heat.
std::vector<uint8_t> flame_pixels(int frame) {
    std::vector<uint8_t> pixels(static_cast<size_t>(Side) * Side);
    double t = frame * (2 * M_PI / FRAMES);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            double u = (x - Side / 2.0) / Side, v = static_cast<double>(y) / Side;
            double sway = 0.08 * std::sin(v * 9 - t * 2) + 0.04 * std::sin(v * 23 + t * 3);
            double heat = v * (1.0 - std::fabs(u + sway) * 3.2) +
                          0.12 * std::sin(x * 0.7 + y * 0.4 - t * 4) * v;
            pixels[static_cast<size_t>(y) * Side + x] =
                static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, heat * 300))));
        }
    return pixels;
}

// Black through red and yellow to white; shift moves the table a little for each frame.
std::vector<GifColorType> flame_colours(int shift) {
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i) {
        int k = std::min(255, i + shift * 3);
        colours[i] = {static_cast<GifByteType>(std::min(255, k * 3)),
                      static_cast<GifByteType>(std::clamp(k * 3 - 255, 0, 255)),
                      static_cast<GifByteType>(std::clamp(k * 3 - 510, 0, 255) ^ (shift * 5))};
    }
    return colours;
}

bool write_gif(const std::string& path, const std::vector<uint8_t>& pixels,
               const std::vector<GifColorType>& colours) {
    int error = 0;
    GifFileType* file = EGifOpenFileName(path.c_str(), false, &error);
    if (!file) return false;
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = EGifPutScreenDesc(file, Side, Side, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(file, 0, 0, Side, Side, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < Side; ++y)
        ok = EGifPutLine(file, const_cast<GifByteType*>(pixels.data()) + y * Side, Side) == GIF_OK;
    GifFreeMapObject(map);
    return EGifCloseFile(file, &error) == GIF_OK && ok;
}

bool copy_file(const char* from, const std::string& to) {
    FILE* in = std::fopen(from, "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[8192];
    size_t got;
    while (ok && (got = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
        ok = std::fwrite(buffer, 1, got, out) == got;
    std::fclose(in);
    if (out) ok = std::fclose(out) == 0 && ok;
    return ok;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

uint32_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint32_t hash = 2166136261u;
    for (uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
    return hash;
}

struct Timing {
    double Wall = 0; // seconds from spawning the program to having reaped it
    double Cpu = 0;  // the processor time it used, its own and the system's for it
};

// flipreel on the list, in the current directory; its output goes nowhere.
Timing run_once(const std::string& program, const char* arg) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(arg), nullptr};
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args, environ) != 0) {
        std::fprintf(stderr, "flipreel_bench: cannot run %s\n", args[0]);
        std::exit(1);
    }
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    Timing timing;
    timing.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.Cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "flipreel_bench: %s %s did not end with 0\n", args[0], arg);
        std::exit(1);
    }
    return timing;
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

struct Case {
    const char* Name;
    const char* Arg;     // flipreel's argument
    const char* Texture; // what flipreel writes for it; null for none
};

constexpr int CASES = 4;
const Case Cases[CASES] = {{"shared", "SHARED.LST", "SHARED.TEX"},
                           {"own", "OWN.LST", "OWN.TEX"},
                           {"one", "ONE.LST", "ONE.TEX"},
                           {"start", "--help", nullptr}};

bool write_text(const char* name, const std::string& text) {
    FILE* file = std::fopen(name, "w");
    bool ok = file && std::fputs(text.c_str(), file) >= 0;
    if (file) ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> programs = {FLIPREEL};
    if (argc >= 3 && std::string(argv[1]) == "--side") {
        Side = std::atoi(argv[2]);
        if (Side < 1 || Side > 252) {
            std::fprintf(stderr, "flipreel_bench: --side takes 1 to 252\n");
            return 2;
        }
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    const bool write_only = argc == 3 && std::string(argv[1]) == "--write";
    if (!write_only && (argc > 2 || (argc == 2 && argv[1][0] == '-'))) {
        std::fprintf(stderr, "usage: flipreel_bench [--side N] [OTHER_FLIPREEL]\n"
                             "       flipreel_bench [--side N] --write DIR\n");
        return 2;
    }
    if (argc == 2) programs.push_back(argv[1]);

    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/flipreelbench-XXXXXX";
    std::vector<char> dir(base.begin(), base.end());
    dir.push_back(0);
    if (write_only ? chdir(argv[2]) != 0 : !mkdtemp(dir.data()) || chdir(dir.data()) != 0) {
        std::fprintf(stderr, "flipreel_bench: cannot make a temporary directory\n");
        return 1;
    }
    std::vector<std::string> files = {"PALETTE.PAL", "SHARED.LST", "OWN.LST", "ONE.LST"};
    bool ok = copy_file(PALETTE_FILE, "PALETTE.PAL");
    std::string shared = std::to_string(FRAMES) + " 1 8\n", own = shared;
    for (int f = 0; f < FRAMES; ++f) {
        std::vector<uint8_t> pixels = flame_pixels(f);
        std::string a = "S" + std::to_string(f) + ".GIF", b = "O" + std::to_string(f) + ".GIF";
        ok = ok && write_gif(a, pixels, flame_colours(0)) && write_gif(b, pixels, flame_colours(f));
        files.push_back(a);
        files.push_back(b);
        shared += a + "\n";
        own += b + "\n";
    }
    ok = ok && write_text("SHARED.LST", shared) && write_text("OWN.LST", own) &&
         write_text("ONE.LST", "1 1 8\nS0.GIF\n");
    if (!ok) {
        std::fprintf(stderr, "flipreel_bench: cannot write the pictures\n");
        return 1;
    }
    if (write_only) return 0;

    // The textures of each program, then the timings, every program and case in turn.
    int status = 0;
    const size_t n = programs.size() * CASES;
    std::vector<std::vector<uint8_t>> textures(n);
    for (size_t p = 0; p < programs.size(); ++p)
        for (int c = 0; c < CASES; ++c) {
            run_once(programs[p], Cases[c].Arg);
            if (Cases[c].Texture) textures[p * CASES + c] = read_file(Cases[c].Texture);
        }
    std::vector<std::vector<double>> wall(n), cpu(n);
    for (int run = 0; run < RUNS; ++run)
        for (size_t p = 0; p < programs.size(); ++p)
            for (int c = 0; c < CASES; ++c) {
                Timing t = run_once(programs[p], Cases[c].Arg);
                wall[p * CASES + c].push_back(t.Wall);
                cpu[p * CASES + c].push_back(t.Cpu);
            }

    // Figures of two cases of the same run: (a - b) / divisor.
    auto derived = [&](const std::vector<std::vector<double>>& times, size_t p, int a, int b,
                       double divisor) {
        std::vector<double> out;
        for (int run = 0; run < RUNS; ++run)
            out.push_back((times[p * CASES + a][run] - times[p * CASES + b][run]) / divisor);
        return out;
    };
    // The build once the program has started, shared - start, and what each frame after
    // the first adds, (shared - one) / 31.
    auto build = [&](const std::vector<std::vector<double>>& times, size_t p) {
        return derived(times, p, 0, 3, 1.0);
    };
    auto per_frame = [&](const std::vector<std::vector<double>>& times, size_t p) {
        return derived(times, p, 0, 2, FRAMES - 1);
    };
    std::printf("flipreel, %d frames of %d x %d GIF pictures, whole program, %d runs each,\n"
                "medians (quartiles) in ms:\n",
                FRAMES, Side, Side, RUNS);
    auto figures = [](const char* what, const std::vector<double>& w, const std::vector<double>& u,
                      double scale) {
        std::printf("  %-7s wall %6.3f (%.3f-%.3f)  processor %6.3f (%.3f-%.3f)", what,
                    quantile(w, 0.5) * scale, quantile(w, 0.25) * scale, quantile(w, 0.75) * scale,
                    quantile(u, 0.5) * scale, quantile(u, 0.25) * scale, quantile(u, 0.75) * scale);
    };
    for (size_t p = 0; p < programs.size(); ++p) {
        std::printf("%s\n", programs[p].c_str());
        for (int c = 0; c < CASES; ++c) {
            size_t k = p * CASES + c;
            figures(Cases[c].Name, wall[k], cpu[k], 1e3);
            if (Cases[c].Texture)
                std::printf("  texture %zu bytes, FNV-1a %08x", textures[k].size(),
                            fnv1a(textures[k]));
            std::printf("\n");
        }
        figures("build", build(wall, p), build(cpu, p), 1e3);
        std::printf("  shared - start\n");
        figures("frame", per_frame(wall, p), per_frame(cpu, p), 1e3);
        std::printf("  each frame after the first, (shared - one) / %d\n", FRAMES - 1);
    }
    if (programs.size() == 2) {
        std::printf("%s against this build (its median over this build's):\n", programs[1].c_str());
        auto ratio = [](const std::vector<double>& theirs, const std::vector<double>& ours) {
            return quantile(theirs, 0.5) / quantile(ours, 0.5);
        };
        for (int c = 0; c < CASES; ++c) {
            std::printf("  %-7s wall %5.2fx  processor %5.2fx", Cases[c].Name,
                        ratio(wall[CASES + c], wall[c]), ratio(cpu[CASES + c], cpu[c]));
            if (Cases[c].Texture) {
                bool same = textures[c] == textures[CASES + c];
                if (!same) status = 1;
                std::printf("   textures %s", same ? "identical" : "DIFFER");
            }
            std::printf("\n");
        }
        std::printf("  %-7s wall %5.2fx  processor %5.2fx\n", "build",
                    ratio(build(wall, 1), build(wall, 0)), ratio(build(cpu, 1), build(cpu, 0)));
        std::printf("  %-7s wall %5.2fx  processor %5.2fx\n", "frame",
                    ratio(per_frame(wall, 1), per_frame(wall, 0)),
                    ratio(per_frame(cpu, 1), per_frame(cpu, 0)));
    }
    for (const Case& c : Cases)
        if (c.Texture) files.push_back(c.Texture);
    for (const std::string& f : files) std::remove(f.c_str());
    if (chdir("/") == 0) rmdir(dir.data());
    return status;
}
