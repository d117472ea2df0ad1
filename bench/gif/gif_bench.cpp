// GIF decoding throughput: KelGif side by side with giflib on the same pictures, and
// the ratio of the two measured in the same run.
//
//   gif_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kelgif.h"

namespace {

// Writes three synthetic GIF pictures into a temporary directory, times both decoders on them and
// prints how their speeds compare. main has to fill in Path through write_picture before the
// benchmarks run, since both benchmark functions open the picture by that path. They report
// decoded pixels as bytes processed, and RatioReporter picks the resulting rates out of the
// finished runs by name. main then pairs the two names of a picture for the closing table and
// deletes the files.
struct BenchPicture {
    const char* Name;
    int Width, Height;
    std::string Path;
};

// The position in this table is the kind handed to write_picture, so reordering the entries
// changes the pattern stored under a name. A larger picture than 320x200 also needs larger decode
// buffers in the benchmarks.
BenchPicture Pictures[] = {
    {"photo320x200", 320, 200, ""},
    {"flat320x200", 320, 200, ""},
    {"texture64x64", 64, 64, ""},
};

std::string TempDir;

uint8_t photo_pixel(int x, int y, std::mt19937& rng) {
    // Smooth shapes with fine grain, as a photograph reduced to 256 colours looks.
    double v = 128 + 60 * std::sin(x * 0.043 + std::sin(y * 0.031) * 2.0) +
               40 * std::cos(y * 0.057 - x * 0.021) + static_cast<double>(rng() % 13) - 6.0;
    // The terms keep v between 22 (128-60-40-6) and 234 (128+60+40+6), so the clamp matters only
    // if the amplitudes are raised.
    return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

bool write_picture(BenchPicture& picture, int kind) {
    // A fixed seed per kind gives the same pixels on each run, which keeps results comparable
    // between runs.
    std::mt19937 rng(42 + static_cast<unsigned>(kind));
    std::vector<uint8_t> pixels(static_cast<size_t>(picture.Width) * picture.Height);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            // Both integer patterns fit a byte without wrapping: the flat one peaks at 8 * 25 =
            // 200, the texture at 64 + 23 + 126 = 213 in its last row, y = 63.
            uint8_t v = 0;
            if (kind == 0)
                v = photo_pixel(x, y, rng);
            else if (kind == 1)
                v = static_cast<uint8_t>(((x / 40) * 7 + (y / 25) * 13) % 9 * 25);
            else
                v = static_cast<uint8_t>((((x / 8) ^ (y / 8)) & 1) * 64 + rng() % 24 + (y * 2));
            pixels[static_cast<size_t>(y) * picture.Width + x] = v;
        }
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                      static_cast<GifByteType>(i / 2)};
    picture.Path = TempDir + "/" + picture.Name + ".gif";
    int error = 0;
    GifFileType* file = EGifOpenFileName(picture.Path.c_str(), false, &error);
    if (!file) return false;
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = EGifPutScreenDesc(file, picture.Width, picture.Height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(file, 0, 0, picture.Width, picture.Height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < picture.Height; ++y)
        ok = EGifPutLine(file, pixels.data() + static_cast<size_t>(y) * picture.Width,
                         picture.Width) == GIF_OK;
    GifFreeMapObject(map);
    // The close comes before the test of ok so that the file is released after a failed write too.
    return EGifCloseFile(file, &error) == GIF_OK && ok;
}

void BM_KelGif(benchmark::State& state, const BenchPicture* picture) {
    // 64000 bytes is exactly 320 * 200, one byte per pixel of the largest picture.
    std::vector<uint8_t> buffer(64000);
    uint8_t palette[768];
    int w = 0, h = 0;
    for (auto _ : state) {
        if (!KelGif(picture->Path.c_str(), buffer.data(), buffer.size(), palette, &w, &h)) {
            state.SkipWithError("KelGif failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // The rate counts pixels produced, not the size of the compressed file: 64000 per iteration
    // for a 320x200 picture.
    state.SetBytesProcessed(state.iterations() * picture->Width * picture->Height);
}

void BM_Giflib(benchmark::State& state, const BenchPicture* picture) {
    std::vector<uint8_t> buffer(64000);
    for (auto _ : state) {
        int error = 0;
        GifFileType* file = DGifOpenFileName(picture->Path.c_str(), &error);
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        bool ok = file != nullptr;
        // Extension blocks may precede the image and have to be read through to their end, where
        // ext becomes null, before the next record type can be read. A terminator record before an
        // image counts as failure.
        while (ok && DGifGetRecordType(file, &type) == GIF_OK && type != IMAGE_DESC_RECORD_TYPE) {
            if (type != EXTENSION_RECORD_TYPE) {
                ok = false;
                break;
            }
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(file, &code, &ext) != GIF_OK) ok = false;
            while (ok && ext) ok = DGifGetExtensionNext(file, &ext) == GIF_OK;
        }
        // One call fetches all the pixels at once, which gives the rows in order because
        // write_picture stores them without interlacing.
        ok = ok && type == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(file) == GIF_OK &&
             DGifGetLine(file, buffer.data(), file->Image.Width * file->Image.Height) == GIF_OK;
        if (file) DGifCloseFile(file, &error);
        if (!ok) {
            state.SkipWithError("giflib failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * picture->Width * picture->Height);
}

// Collects the runs so that the ratios can be printed after the usual table.
struct RatioReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> Rate; // bytes per second by run name
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) Rate[run.benchmark_name()] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/gifbench-XXXXXX";
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/gifbench-XXXXXX";
    std::vector<char> name(base.begin(), base.end());
    name.push_back(0);
    if (!mkdtemp(name.data()) && !mkdtemp(pattern)) {
        std::fprintf(stderr, "gif_bench: cannot make a temporary directory\n");
        return 1;
    }
    TempDir = name.data();
    for (int k = 0; k < 3; ++k)
        if (!write_picture(Pictures[k], k)) {
            std::fprintf(stderr, "gif_bench: cannot write %s\n", Pictures[k].Name);
            return 1;
        }
    for (const BenchPicture& p : Pictures) {
        benchmark::RegisterBenchmark((std::string("KelGif/") + p.Name).c_str(), BM_KelGif, &p);
        benchmark::RegisterBenchmark((std::string("giflib/") + p.Name).c_str(), BM_Giflib, &p);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nKelGif / giflib decoding throughput (same run):\n");
    for (const BenchPicture& p : Pictures) {
        // A name without a recorded rate, such as one excluded by a benchmark filter, reads as 0
        // here, and its picture is then left out of the table.
        double ours = reporter.Rate[std::string("KelGif/") + p.Name];
        double theirs = reporter.Rate[std::string("giflib/") + p.Name];
        if (ours > 0 && theirs > 0)
            std::printf("  %-14s %7.1f MB/s vs %7.1f MB/s   %.2fx\n", p.Name, ours / 1e6,
                        theirs / 1e6, ours / theirs);
    }
    // The files go first because rmdir removes only an empty directory.
    for (const BenchPicture& p : Pictures) std::remove(p.Path.c_str());
    rmdir(TempDir.c_str());
    benchmark::Shutdown();
    return 0;
}
