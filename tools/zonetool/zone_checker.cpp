// The checker behind zone_checker.h: zonetool's own check of a file's bytes.
#include "zone_checker.h"

#include "zone_check.h"

// check_zone_file() turns one enum into the other with a plain cast, so a kind renumbered on
// either side has to stop the build here.
static_assert(int(CHECKED_TEXTURE) == KIND_TEXTURE && int(CHECKED_POINT) == KIND_POINT &&
                  int(CHECKED_EFFECT) == KIND_EFFECT && int(CHECKED_FLOOR) == KIND_FLOOR &&
                  int(CHECKED_WALL) == KIND_WALL && int(CHECKED_OBJECT) == KIND_OBJECT &&
                  int(CHECKED_PLAYER) == FINDING_PLAYER,
              "the kinds of zone_checker.h are zonetool's");

bool check_zone_file(const uint8_t* data, size_t size, const std::string& dir,
                     std::vector<CheckedFinding>* findings, std::string* error) {
    std::vector<Finding> found;
    if (!check_zone_bytes(data, size, dir, true, &found, error)) return false;
    // Any negative kind becomes CHECKED_ZONE. The findings are appended, so whatever the caller's
    // vector already holds stays in front.
    for (const Finding& f : found)
        findings->push_back(
            {f.Subject, f.Text, f.Kind < 0 ? CHECKED_ZONE : CheckedKind(f.Kind), f.Index});
    return true;
}
