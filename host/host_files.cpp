// DOS-style file lookup: names are case-insensitive.
#include "host.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

// Returns the path unchanged when it exists; otherwise searches its directory for a name differing
// only in case, and falls back to the original path when nothing matches.
std::string host_find_file(const char* name) {
    std::string path = name ? name : "";
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) == 0) return path;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.empty()) return path;
    DIR* d = opendir(dir.c_str());
    if (!d) return path;
    std::string best;
    while (dirent* entry = readdir(d)) {
        if (strcasecmp(entry->d_name, last.c_str()) != 0) continue;
        // Directory order is arbitrary, so the smallest name in byte order wins, which keeps the
        // choice repeatable: README beats Readme.
        if (best.empty() || std::string(entry->d_name) < best) best = entry->d_name;
    }
    closedir(d);
    if (best.empty()) return path;
    return slash == std::string::npos ? best : path.substr(0, slash + 1) + best;
}
