/*
 * Checks the 16.16 fixed-point helpers. The plain tests call the functions on tables of worked
 * inputs, and the square root is also held against its rounding rule and against a second
 * implementation. The tests on the MathTable fixture open a headless host in a fresh directory,
 * put a table file there or leave it out, and look at what load_math_table does to SinCos and the
 * heap. SinCos is global, so a test that points it elsewhere has to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/fixed_math.h"
#include "engine_fixture.h"
#include "host/host.h"
#include "platform/platform.h"
#include "support/digit_by_digit_sqrt.h"

// Expected products are A * B shifted down 16 bits, low 32 bits kept: -1 * 1 gives -1 and not 0,
// and 2^30 * 2^20 = 2^50 becomes 2^34, whose low 32 bits are 0.
TEST(FixedMath, Multiply) {
    struct Case {
        Fixed A, B, Product;
    };
    const Case cases[] = {
        {65536, 65536, 65536},
        {-1, 1, -1}, // toward minus infinity
        {1, 1, 0},
        {3 * 65536, -2 * 65536, -6 * 65536},
        {32768, 32768, 16384}, // 0.5 * 0.5
        {-32768, 32768, -16384},
        {0x7FFFFFFF, 65536, 0x7FFFFFFF},
        {0x40000000, 0x40000 * 4, 0},   // 16384.0 * 16.0 wraps to 0
        {INT32_MIN, -65536, INT32_MIN}, // 32768.0 does not fit: wraps
    };
    for (const Case& c : cases) EXPECT_EQ(fixed_mul(c.A, c.B), c.Product) << c.A << " * " << c.B;
}

// Expected quotients are A * 65536 / B cut toward zero: -1 over 2 * 65536 comes to -0.5 and gives
// 0, where rounding down would give -1.
TEST(FixedMath, DivideTruncatesAndSaturates) {
    struct Case {
        Fixed A, B, Quotient;
    };
    const Case cases[] = {
        {65536, 196608, 21845},
        {-65536, 196608, -21845}, // toward zero
        {3 * 65536, -2 * 65536, -98304},
        {16 * 65536, 12 * 65536, 0x15555},
        {32 * 65536, 12 * 65536, 0x2AAAA},
        {1, 65536 * 2, 0},
        {-1, 65536 * 2, 0},
        // Never traps: zero divisors and quotients beyond 32 bits saturate.
        {65536, 0, INT32_MAX},
        {-65536, 0, INT32_MIN},
        {0, 0, 0},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MIN, 1, INT32_MIN},
        {INT32_MIN, -1, INT32_MAX},
        {-0x40000000, 0x100, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(fixed_div(c.A, c.B), c.Quotient) << c.A << " / " << c.B;
}

TEST(FixedMath, IntegerSquareRootRoundsItsOwnWay) {
    struct Case {
        int32_t N, Root;
    };
    const Case cases[] = {
        {0, 0},       {1, 1},       {-5, -5},        {INT32_MIN, INT32_MIN},
        {2, 2},       {3, 2},       {4, 2},          {5, 3},
        {10, 3},      {11, 4},      {16, 4},         {19, 5},
        {108, 10},    {109, 11},    {1000000, 1000}, {2147483647, 46341},
        {65536, 256}, {65792, 257}, // 256^2 + 256 - 1 reaches the threshold r - 1
    };
    for (const Case& c : cases) EXPECT_EQ(int_sqrt(c.N), c.Root) << c.N;
    // Against the rule itself over a range: r = floor(sqrt n), up when n - r^2 >= r - 1.
    for (int32_t n = 2; n < 200000; n += 7) {
        // The floating-point root is a first guess; the two loops bring it to the exact floor.
        int32_t r = static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
        while (static_cast<int64_t>(r) * r > n) --r;
        while (static_cast<int64_t>(r + 1) * (r + 1) <= n) ++r;
        // For n = 11, r is 3 and 11 - 9 = 2 reaches r - 1, so the root is 4; for 10 the rest is 1
        // and it stays 3. The rule would turn 0 into 1 and 1 into 2, which is why n starts at 2.
        int32_t expected = n - r * r >= r - 1 ? r + 1 : r;
        ASSERT_EQ(int_sqrt(n), expected) << n;
    }
}

TEST(FixedMath, AnglesAreReducedModulo360) {
    Fixed table[720];
    for (int i = 0; i < 720; ++i) table[i] = i * 1000;
    // The table lives on this test's stack; leaving SinCos pointed at it would hand later code a
    // dead pointer.
    Fixed* saved = SinCos;
    SinCos = table;
    struct Case {
        int16_t Angle;
        int Index;
    };
    const Case cases[] = {
        {0, 0},      {90, 90}, {-270, 90}, {450, 90}, {810, 90}, {-1, 359},     {-30, 330},
        {-390, 330}, {725, 5}, {359, 359}, {360, 0},  {-360, 0}, {-32768, 352}, {32767, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sin_deg(c.Angle), c.Index * 1000) << c.Angle;
        // Sines fill entries 0 to 359 and cosines the next 360, so -1 degree reads entry 719, the
        // last one.
        EXPECT_EQ(cos_deg(c.Angle), (360 + c.Index) * 1000) << c.Angle;
    }
    EXPECT_EQ(cos_deg(-1), 719 * 1000);
    SinCos = saved;
}

class MathTable : public ::testing::Test {
  protected:
    std::filesystem::path Directory;
    std::filesystem::path Previous;
    void SetUp() override {
        char name[] = "/tmp/korvane-math-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Directory = name;
        Previous = std::filesystem::current_path();
        std::filesystem::current_path(Directory);
        HostConfig config;
        config.Backend = HOST_HEADLESS;
        ASSERT_EQ(host_open(config), 0);
        text_init();
        heap_init();
    }
    void TearDown() override {
        // The process leaves the directory before it is deleted.
        host_close();
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Directory);
    }
};

TEST_F(MathTable, LoadsTheBuiltTable) {
    std::filesystem::copy_file(KORVANE_MATH_TABLE, "math.tbl"); // found by its DOS name
    EXPECT_EQ(std::filesystem::file_size("math.tbl"), 2880u);
    int32_t before = HeapFree;
    EXPECT_EQ(load_math_table("MATH.TBL"), 0);
    // 720 entries of 4 bytes each, with nothing added by the heap.
    EXPECT_EQ(before - HeapFree, 2880);
    EXPECT_EQ(sin_deg(0), 0);
    EXPECT_EQ(sin_deg(90), 65536);
    EXPECT_EQ(sin_deg(270), -65536);
    EXPECT_EQ(sin_deg(30), 32768);
    EXPECT_EQ(cos_deg(0), 65536);
    EXPECT_EQ(cos_deg(180), -65536);
    EXPECT_EQ(cos_deg(60), 32768);
    EXPECT_EQ(sin_deg(45), 46341); // 0.70710678 * 65536 = 46340.95
    for (int k = 0; k < 360; ++k) {
        double radians = k * 3.14159265358979323846 / 180.0;
        ASSERT_EQ(sin_deg(static_cast<int16_t>(k)), std::lround(std::sin(radians) * 65536)) << k;
        ASSERT_EQ(cos_deg(static_cast<int16_t>(k)), std::lround(std::cos(radians) * 65536)) << k;
    }
}

TEST_F(MathTable, ShortFileLeavesTheRestAsTheHeapHeldIt) {
    std::FILE* out = std::fopen("MATH.TBL", "wb");
    // Two little-endian entries, 1 and -1; a short read still returns 0.
    const uint8_t bytes[8] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::fwrite(bytes, 1, 8, out);
    std::fclose(out);
    EXPECT_EQ(load_math_table("MATH.TBL"), 0);
    EXPECT_EQ(SinCos[0], 1);
    EXPECT_EQ(SinCos[1], -1);
    EXPECT_EQ(SinCos[2], 0); // the heap starts zeroed
    EXPECT_EQ(SinCos[719], 0);
}

TEST_F(MathTable, MissingFileEndsWithItsMessage) {
    EXPECT_ENDS(load_math_table("MATH.TBL"), 1, "^Cannot open MATH file\n$");
}

TEST_F(MathTable, NoMemoryEndsWithItsMessage) {
    // Leaves the heap 16 bytes short of the 2880 needed. No table file exists here either, so the
    // message also shows that memory is asked for before the file is opened.
    heap_alloc(HeapFree - 2864);
    EXPECT_ENDS(load_math_table("MATH.TBL"), 1, "^Cannot allocate memory for SinCos!\n$");
}

// int_sqrt takes its whole root from the processor's square root. The whole root of both
// never decreases as n grows, so the two agree on every n once they agree on each side of
// every square, k^2 - 1 and k^2 (bench/math compares all 2^32 inputs).
TEST(FixedMath, SquareRootAgreesWithTheDigitByDigitMethod) {
    // k is 64 bits wide so that the test that ends the loop, at 46341^2 = 2147488281, does not
    // overflow.
    for (int64_t k = 1; k * k - 1 <= INT32_MAX; ++k) {
        // The last two values sit on each side of the step up: for k = 10, 108 gives 10 and 109
        // gives 11.
        for (int64_t n : {k * k - 1, k * k, k * k + k - 2, k * k + k - 1}) {
            if (n > INT32_MAX) continue;
            ASSERT_EQ(int_sqrt(static_cast<int32_t>(n)),
                      digit_by_digit_sqrt(static_cast<int32_t>(n)))
                << n;
        }
    }
    for (int32_t n : {INT32_MAX, INT32_MAX - 1, 0, 1, -1, -5, INT32_MIN})
        EXPECT_EQ(int_sqrt(n), digit_by_digit_sqrt(n)) << n;
}
