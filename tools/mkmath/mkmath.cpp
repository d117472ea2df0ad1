// mkmath: writes the engine's sine and cosine table, MATH.TBL: for k = 0..359 the sine of
// k degrees, then for k = 0..359 the cosine, each times 65,536 rounded to a whole number,
// as 720 signed 32-bit little-endian values (2,880 bytes, no header).
//
//   mkmath [FILE]      (default MATH.TBL)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>

static void put_value(uint8_t* out, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || argv[1][0] == 0))) {
        std::fprintf(stderr,
                     "Usage: mkmath [FILE]   (writes the sine/cosine table, default MATH.TBL)\n");
        return 1;
    }
    std::string path = argc == 2 ? argv[1] : "MATH.TBL";

    uint8_t table[720 * 4];
    for (int k = 0; k < 360; ++k) {
        double radians = k * std::numbers::pi / 180.0;
        put_value(table + k * 4, static_cast<int32_t>(std::lround(std::sin(radians) * 65536.0)));
        put_value(table + (360 + k) * 4,
                  static_cast<int32_t>(std::lround(std::cos(radians) * 65536.0)));
    }

    // Written beside the target and renamed over it only when complete.
    std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    bool ok = out != nullptr && std::fwrite(table, 1, sizeof table, out) == sizeof table;
    if (out != nullptr && std::fclose(out) != 0) ok = false;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "mkmath: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
