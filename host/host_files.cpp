// DOS-style file lookup: names are case-insensitive.
#include "host.h"

#include "common/dos_find.h"

std::string host_find_file(const char* name) {
    return dos_find(name ? name : "");
}
