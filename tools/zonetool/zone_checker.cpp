// The checker behind zone_checker.h: zonetool's own check of a file's bytes.
#include "zone_checker.h"

#include "zone_check.h"

static_assert(int(CHECKED_TEXTURE) == KindTexture && int(CHECKED_POINT) == KindPoint &&
                  int(CHECKED_EFFECT) == KindEffect && int(CHECKED_FLOOR) == KindFloor &&
                  int(CHECKED_WALL) == KindWall && int(CHECKED_OBJECT) == KindObject &&
                  int(CHECKED_PLAYER) == FindingPlayer,
              "the kinds of zone_checker.h are zonetool's");

bool check_zone_file(const uint8_t* data, size_t size, const std::string& dir,
                     std::vector<CheckedFinding>* findings, std::string* error) {
    std::vector<Finding> found;
    if (!check_zone_bytes(data, size, dir, true, &found, error)) return false;
    for (const Finding& f : found)
        findings->push_back(
            {f.Subject, f.Text, f.Kind < 0 ? CHECKED_ZONE : CheckedKind(f.Kind), f.Index});
    return true;
}
