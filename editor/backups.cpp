// The recovery copy beside the zone.
#include "backups.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "history.h"
#include "model.h"
#include "prompt.h"
#include "zone_io.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Written;           // the copy on disk, empty when none
Clock::time_point WrittenAt{}; // when it was last written

// The zone's own file is never removed, also when it was loaded under a .REC name.
void remove_written() {
    if (!Written.empty() && strcasecmp(Written.c_str(), ZoneName) != 0) ::unlink(Written.c_str());
    Written.clear();
}

// Whether a file begins as a zone file does: only such files are offered (and removed on
// N), never another program's file that happens to end in .REC.
bool starts_as_zone(const char* name) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    unsigned char head[2] = {0, 0};
    const bool zone = std::fread(head, 1, 2, f) == 2 && head[0] == 0x5A && head[1] == 0x43;
    std::fclose(f);
    return zone;
}

} // namespace

bool is_recovery_name(const char* name) {
    const size_t n = std::strlen(name);
    return n > 4 && strcasecmp(name + n - 4, ".REC") == 0;
}

std::string recovery_name() {
    return sibling_name(ZoneName, ".REC");
}

void recovery_write_now() {
    if (!zone_changed()) {
        remove_written();
        return;
    }
    const std::string name = recovery_name();
    if (name != Written) remove_written();
    // A zone loaded from a .REC file is its own recovery name: no copy is kept of it, so
    // that the end never removes the zone's file.
    if (strcasecmp(name.c_str(), ZoneName) == 0) return;
    if (write_zone_file(name.c_str())) {
        Written = name;
        WrittenAt = Clock::now();
        recovery_written();
    }
}

void recovery_update() {
    if (!zone_changed()) {
        remove_written();
        recovery_written();
        return;
    }
    const bool renamed = recovery_name() != Written;
    const bool many = changes_since_recovery() >= RECOVERY_CHANGES;
    const bool old =
        !Written.empty() && Clock::now() - WrittenAt >= std::chrono::seconds(RECOVERY_SECONDS);
    const bool first_due =
        Written.empty() && Clock::now() - WrittenAt >= std::chrono::seconds(RECOVERY_SECONDS);
    if ((renamed && !Written.empty()) || many || old || first_due) recovery_write_now();
}

void recovery_remove() {
    remove_written();
}

bool recovery_offer() {
    WrittenAt = Clock::now(); // the first copy is due 30 seconds from now
    DIR* dir = ::opendir(".");
    if (!dir) return false;
    std::string found;
    while (dirent* e = ::readdir(dir)) {
        struct stat st {};
        // A copy the editor wrote has a zone's name, at most 15 characters.
        if (is_recovery_name(e->d_name) && std::strlen(e->d_name) < NAME_SIZE &&
            ::stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode) && starts_as_zone(e->d_name) &&
            (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0))
            found = e->d_name;
    }
    ::closedir(dir);
    if (found.empty()) return false;
    const Answer answer = ask_yes_no("Restore unsaved changes from " + found + "? (Y/N)");
    if (answer != ANSWER_YES) {
        if (answer == ANSWER_NO) ::unlink(found.c_str());
        return false;
    }
    std::string why;
    if (!read_zone_file(found.c_str(), &why)) {
        show_message(why);
        return false;
    }
    std::string zone = sibling_name(found.c_str(), ".ZON");
    set_name(ZoneName, zone.c_str());
    // The file the copy belongs to is what the zone is compared with; a new zone's when
    // there is none.
    ZoneModel restored = Zone;
    std::string ignored;
    ZoneHasFile = read_zone_file(zone.c_str(), &ignored);
    if (!ZoneHasFile) zone_reset(&Zone);
    mark_saved();
    Zone = restored;
    Written = found;
    WrittenAt = Clock::now();
    return true;
}
