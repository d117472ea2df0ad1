// Fuzz target for zonetool: the reader, dump, build and the checker never crash, and
// dump -> build gives back the bytes of every zone whose names are terminated.
// The first byte chooses: even, the rest is a zone file; odd, it is zone source text.
#include "zone.h"
#include "zone_check.h"
#include "zone_read.h"
#include "zone_source.h"
#include "zone_write.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const NoDir = "zonetool-fuzz-no-such-directory";

bool names_terminated(const Zone& z) {
    if (!name_terminated(z.PaletteName)) return false;
    for (const ZoneTexture& t : z.Textures)
        if (!name_terminated(t.Name)) return false;
    return true;
}

// Parsing the dump of a zone gives the zone's bytes again.
void round_trip(const Zone& zone, const std::vector<Finding>& notes) {
    std::string text = zone_source_text(zone, notes);
    Zone back;
    std::vector<SourceError> errors;
    bool ok = parse_zone_source(text, &back, nullptr, &errors);
    if (!names_terminated(zone)) return;
    if (!ok || zone_bytes(back) != zone_bytes(zone)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* body = data + 1;
    size_t n = size - 1;
    if ((data[0] & 1) == 0) {
        engine_walk(body, n);
        Zone zone;
        std::vector<Finding> notes;
        if (read_zone(body, n, &zone, &notes)) round_trip(zone, notes);
        std::vector<Finding> findings;
        std::string error;
        check_zone_bytes(body, n, NoDir, true, &findings, &error);
    } else {
        std::string text(reinterpret_cast<const char*>(body), n);
        Zone zone;
        ZoneNames names;
        std::vector<SourceError> errors;
        if (!parse_zone_source(text, &zone, &names, &errors)) return 0;
        std::vector<uint8_t> bytes = zone_bytes(zone);
        Zone again;
        std::vector<Finding> notes;
        if (!read_zone(bytes.data(), bytes.size(), &again, &notes) || !notes.empty()) std::abort();
        if (zone_bytes(again) != bytes) std::abort();
        round_trip(again, notes);
        std::vector<Finding> findings;
        check_zone(zone, &names, NoDir, true, &findings);
    }
    return 0;
}
