// mkmath: writes the engine's sine and cosine table, MATH.TBL: for k = 0..359 the sine of
// k degrees, then for k = 0..359 the cosine, each times 65,536 rounded to a whole number,
// as 720 signed 32-bit little-endian values (2,880 bytes, no header).
//
//   mkmath [FILE]      (default MATH.TBL)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "common/safe_file.h"

static void put_value(uint8_t* out, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

#ifndef KORVANE_VERSION
#define KORVANE_VERSION "0"
#endif

static const char* const Usage =
    "Usage: mkmath [FILE]   (writes the sine/cosine table, default MATH.TBL)\n";

int main(int argc, char** argv) {
    std::string path = "MATH.TBL";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("%s"
                        "Writes the 720 sines and cosines the engine reads, 2,880 bytes.\n"
                        "  --help, --version  this text; the version\n",
                        Usage);
            return 0;
        }
        if (arg == "--version") {
            std::printf("mkmath %s\n", KORVANE_VERSION);
            return 0;
        }
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == 0)) {
        std::fprintf(stderr, "%s", Usage);
        return 1;
    }
    if (argc == 2) {
        path = argv[1];
        // A word with a dash in front is an option, not a file to make ("./-x" names one).
        if (path[0] == '-') {
            std::fprintf(stderr, "mkmath: unknown option '%s'; try 'mkmath --help'\n",
                         path.c_str());
            return 1;
        }
    }

    uint8_t table[720 * 4];
    for (int k = 0; k < 360; ++k) {
        double radians = k * std::numbers::pi / 180.0;
        put_value(table + k * 4, static_cast<int32_t>(std::lround(std::sin(radians) * 65536.0)));
        put_value(table + (360 + k) * 4,
                  static_cast<int32_t>(std::lround(std::cos(radians) * 65536.0)));
    }

    int error = 0;
    if (!safe_write_file(path, table, sizeof table, &error)) {
        std::fprintf(stderr, "mkmath: cannot write %s: %s\n", path.c_str(),
                     error != 0 ? std::strerror(error) : "the write failed");
        return 1;
    }
    return 0;
}
