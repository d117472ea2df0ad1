#include "palette.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <dlfcn.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/cpu_features.h"

#include "dosname.h"

int read_palette(uint8_t palette[PALETTE_BYTES], const char* name) {
    std::memset(palette, 0, PALETTE_BYTES);
    std::string path = dos_find(name);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    size_t got = std::fread(palette, 1, PALETTE_BYTES, file);
    (void)got; // a short file leaves the rest zero
    // One that cannot be read at all (a directory of that name) is no palette: it would
    // turn every colour into entry 16.
    const bool unreadable = std::ferror(file) != 0;
    std::fclose(file);
    if (unreadable) {
        std::memset(palette, 0, PALETTE_BYTES);
        return 0;
    }
    return 1;
}

bool read_palette_file(const char* name, std::vector<uint8_t>* bytes) {
    bytes->assign(PALETTE_FILE_BYTES, 0);
    FILE* file = std::fopen(dos_find(name).c_str(), "rb");
    if (!file) {
        bytes->clear();
        return false;
    }
    size_t got = std::fread(bytes->data(), 1, bytes->size(), file);
    std::fclose(file);
    bytes->resize(got);
    return true;
}

uint8_t nearest_colour(const uint8_t palette[PALETTE_BYTES], int red, int green, int blue) {
    int best = 16;
    int32_t best_distance = INT32_MAX;
    for (int j = 16; j < 256; ++j) {
        int32_t dr = red - palette[j * 3];
        int32_t dg = green - palette[j * 3 + 1];
        int32_t db = blue - palette[j * 3 + 2];
        int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = j;
        }
    }
    return static_cast<uint8_t>(best);
}

// OKLab takes the C library's pow and cbrt, which live in a library of their own (libm).
// It is loaded when OKLab is first used, so that no start and no RGB matching maps it: a
// library less for every run to load (docs/textures.md, "How fast flipreel is").
struct Maths {
    double (*Pow)(double, double) = nullptr;
    double (*Cbrt)(double) = nullptr;
};

static const Maths& maths() {
    static const Maths loaded = [] {
        Maths m;
        auto find = [&](void* from) {
            m.Pow = reinterpret_cast<double (*)(double, double)>(dlsym(from, "pow"));
            m.Cbrt = reinterpret_cast<double (*)(double)>(dlsym(from, "cbrt"));
            return m.Pow && m.Cbrt;
        };
        // Already in the program (a C library that holds them itself, or a program that
        // links libm), else the library.
        if (!find(RTLD_DEFAULT)) {
            void* library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
            if (!library || !find(library)) {
                std::fputs("Cannot load the maths library libm.so.6!\n", stdout);
                std::fflush(stdout);
                std::exit(1);
            }
        }
        return m;
    }();
    return loaded;
}

static float linear_of(int six_bits) {
    double s = six_bits / 63.0;
    return static_cast<float>(s <= 0.04045 ? s / 12.92 : maths().Pow((s + 0.055) / 1.055, 2.4));
}

void oklab_of(int red, int green, int blue, float lab[3]) {
    double r = linear_of(red), g = linear_of(green), b = linear_of(blue);
    const Maths& f = maths();
    double l = f.Cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    double m = f.Cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    double s = f.Cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    lab[0] = static_cast<float>(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s);
    lab[1] = static_cast<float>(1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s);
    lab[2] = static_cast<float>(0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s);
}

ColourMatcher::ColourMatcher(const uint8_t palette[PALETTE_BYTES], ColourMetric metric)
    : Metric(metric) {
    std::memcpy(Palette, palette, PALETTE_BYTES);
    for (int c = 0; c < CANDIDATES; ++c) {
        const uint8_t* entry = palette + (16 + c) * 3;
        RedGreen[c * 2] = entry[0];
        RedGreen[c * 2 + 1] = entry[1];
        BlueZero[c * 2] = entry[2];
        BlueZero[c * 2 + 1] = 0;
        float lab[3] = {0, 0, 0};
        // The display takes the low six bits of each component.
        if (metric == ColourMetric::OkLab)
            oklab_of(entry[0] & 63, entry[1] & 63, entry[2] & 63, lab);
        for (int k = 0; k < 3; ++k) Lab[k][c] = lab[k];
    }
}

ColourMatcher::~ColourMatcher() {
    std::free(Known);
}

void ColourMatcher::remember() {
    Known = static_cast<uint8_t*>(std::calloc(64 * 64 * 64, 1));
    if (!Known) throw std::bad_alloc();
}

// The first of the smallest distances, as an entry: the smallest is found first (a
// reduction that runs many candidates at a time), then its first place.
static uint8_t first_smallest(const float* distance, int count) {
    float smallest = distance[0];
    for (int c = 1; c < count; ++c) smallest = distance[c] < smallest ? distance[c] : smallest;
    int best = 0;
    while (distance[best] != smallest) ++best;
    return static_cast<uint8_t>(16 + best);
}

// The RGB search takes the smallest of the keys distance * 256 + candidate: the smallest
// distance, and of equal ones the first candidate. The largest key, 3 * 255^2 * 256 + 239,
// fits 31 bits. The distances are nearest_colour's: red - R and green - G as 16-bit
// pairs, multiplied and added pairwise into 32 bits (exact for components of 0 to 255),
// then blue - B beside a 0 the same way.
static uint8_t entry_of_key(int32_t key) {
    return static_cast<uint8_t>(16 + (key & 255));
}

static uint8_t search_portable(const int16_t* red_green, const int16_t* blue_zero, int count,
                               int red, int green, int blue) {
    int32_t best = INT32_MAX;
    for (int c = 0; c < count; ++c) {
        int32_t dr = red - red_green[c * 2], dg = green - red_green[c * 2 + 1];
        int32_t db = blue - blue_zero[c * 2];
        int32_t key = (dr * dr + dg * dg + db * db) * 256 + c;
        best = key < best ? key : best;
    }
    return entry_of_key(best);
}

#if defined(__x86_64__)
static uint8_t search_sse2(const int16_t* red_green, const int16_t* blue_zero, int count, int red,
                           int green, int blue) {
    const __m128i want_rg = _mm_set1_epi32((green << 16) | red);
    const __m128i want_b = _mm_set1_epi32(blue);
    const __m128i step = _mm_set1_epi32(4);
    __m128i number = _mm_setr_epi32(0, 1, 2, 3);
    __m128i best = _mm_set1_epi32(INT32_MAX);
    for (int c = 0; c < count; c += 4) {
        __m128i rg = _mm_sub_epi16(
            want_rg, _mm_load_si128(reinterpret_cast<const __m128i*>(red_green + c * 2)));
        __m128i b = _mm_sub_epi16(
            want_b, _mm_load_si128(reinterpret_cast<const __m128i*>(blue_zero + c * 2)));
        __m128i distance = _mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(b, b));
        __m128i key = _mm_or_si128(_mm_slli_epi32(distance, 8), number);
        __m128i less = _mm_cmplt_epi32(key, best);
        best = _mm_or_si128(_mm_and_si128(less, key), _mm_andnot_si128(less, best));
        number = _mm_add_epi32(number, step);
    }
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), best);
    return entry_of_key(std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3])));
}

[[gnu::target("avx2")]] static uint8_t search_avx2(const int16_t* red_green,
                                                   const int16_t* blue_zero, int count, int red,
                                                   int green, int blue) {
    const __m256i want_rg = _mm256_set1_epi32((green << 16) | red);
    const __m256i want_b = _mm256_set1_epi32(blue);
    const __m256i step = _mm256_set1_epi32(8);
    __m256i number = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i best = _mm256_set1_epi32(INT32_MAX);
    for (int c = 0; c < count; c += 8) {
        __m256i rg = _mm256_sub_epi16(
            want_rg, _mm256_load_si256(reinterpret_cast<const __m256i*>(red_green + c * 2)));
        __m256i b = _mm256_sub_epi16(
            want_b, _mm256_load_si256(reinterpret_cast<const __m256i*>(blue_zero + c * 2)));
        __m256i distance = _mm256_add_epi32(_mm256_madd_epi16(rg, rg), _mm256_madd_epi16(b, b));
        best = _mm256_min_epi32(best, _mm256_or_si256(_mm256_slli_epi32(distance, 8), number));
        number = _mm256_add_epi32(number, step);
    }
    __m128i half = _mm_min_epi32(_mm256_castsi256_si128(best), _mm256_extracti128_si256(best, 1));
    half = _mm_min_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_min_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    return entry_of_key(_mm_cvtsi128_si32(half));
}

static bool have_avx2() {
    static const bool avx2 = cpu_has_avx2();
    return avx2;
}
#endif

uint8_t ColourMatcher::search(int red, int green, int blue) const {
    if (Metric == ColourMetric::OkLab) {
        float lab[3];
        oklab_of(red, green, blue, lab);
        alignas(64) float distance[CANDIDATES];
        for (int c = 0; c < CANDIDATES; ++c) {
            float dl = lab[0] - Lab[0][c], da = lab[1] - Lab[1][c], db = lab[2] - Lab[2][c];
            distance[c] = dl * dl + da * da + db * db;
        }
        return first_smallest(distance, CANDIDATES);
    }
#if defined(__x86_64__)
    if (Way == Vectors::Best && have_avx2())
        return search_avx2(RedGreen, BlueZero, CANDIDATES, red, green, blue);
    if (Way != Vectors::Portable)
        return search_sse2(RedGreen, BlueZero, CANDIDATES, red, green, blue);
#endif
    return search_portable(RedGreen, BlueZero, CANDIDATES, red, green, blue);
}

void ColourMatcher::map_table(const uint8_t picture_palette[PALETTE_BYTES],
                              uint8_t colour_map[256]) {
    colour_map[0] = 0;
    for (int i = 1; i < 256; ++i) {
        const uint8_t* c = picture_palette + i * 3;
        const uint32_t colour = static_cast<uint32_t>(c[0]) << 16 | c[1] << 8 | c[2];
        uint32_t& cached = Cached[(colour * 2654435761u) >> 20];
        if (cached >> 8 != colour || (cached & 255) == 0)
            cached = colour << 8 | search(c[0], c[1], c[2]);
        colour_map[i] = static_cast<uint8_t>(cached & 255);
    }
}

void build_colour_map(const uint8_t picture_palette[PALETTE_BYTES],
                      const uint8_t palette[PALETTE_BYTES], uint8_t colour_map[256]) {
    ColourMatcher matcher(palette);
    matcher.map_table(picture_palette, colour_map);
}
