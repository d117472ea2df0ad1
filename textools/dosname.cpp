/*
 * Plain string work on path names, where case changes touch only the letters a to z, whatever the
 * locale.
 */
#include "dosname.h"

#include <cstring>

static char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

void dos_split(const std::string& path, std::string* dir, std::string* base) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *dir = "";
        *base = path;
    } else {
        *dir = path.substr(0, slash + 1);
        *base = path.substr(slash + 1);
    }
}

std::string dos_with_extension(const std::string& path, const char* extension) {
    std::string dir, base;
    dos_split(path, &dir, &base);
    // Searched in base alone, so the dots of a directory such as "../maps/" cut nothing.
    size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    for (char& c : base) c = ascii_upper(c);
    return dir + base + extension;
}

static bool same_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (ascii_upper(*a) != ascii_upper(*b)) return false;
    // Equal only if both ended together: "TEX" against "TEXT" compares '\0' with 'T' here.
    return *a == *b;
}

bool dos_ends_with(const std::string& name, const char* suffix) {
    size_t n = std::strlen(suffix);
    // For a shorter name the unsigned subtraction below would wrap around.
    if (name.size() < n) return false;
    return same_ignoring_case(name.c_str() + name.size() - n, suffix);
}
