/*
 * Returns a path that stat finds at once; otherwise it scans the directory of the last part for a
 * name equal but for ASCII case. An unreadable directory or a path ending in '/' gives the path
 * back unchanged.
 */
#include "common/dos_find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace {

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool same_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (ascii_upper(*a) != ascii_upper(*b)) return false;
    // True only when both strings ended together, so "read" does not match "README".
    return *a == *b;
}

} // namespace

std::string dos_find(const std::string& path) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) == 0) return path;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return path;
    DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
    if (!listing) return path;
    std::string found;
    while (const dirent* entry = readdir(listing)) {
        if (!same_ignoring_case(entry->d_name, base.c_str())) continue;
        // readdir has no set order; keeping the smallest name makes the choice repeatable.
        if (found.empty() || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
    }
    closedir(listing);
    return found.empty() ? path : dir + found;
}
