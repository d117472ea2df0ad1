/*
 * Escapes bytes below 0x20 and 0x7F; bytes from 0x80 up pass through, so UTF-8 text stays whole.
 */
#include "common/printable.h"

#include <cstdio>

std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7F) {
            out += char(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        }
    }
    return out;
}
