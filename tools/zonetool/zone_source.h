// The zone source format: one record per line, named records, references by name or
// index. parse_zone_source reads it; zone_source_text writes a zone in it.
#pragma once

#include "zone.h"
#include "zone_read.h"

#include <string>
#include <vector>

struct SourceError {
    int Line, Column; // from 1
    std::string Text;
};

// Names and source lines of the records of each kind, by index ("" for no name).
struct ZoneNames {
    std::vector<std::string> Names[KindCount];
    std::vector<int> Lines[KindCount];
    int PlayerLine; // 0 when the source has no player line
};

// Parses source text into zone (names may be null). Returns true when the text has no
// mistake; otherwise errors lists each one with its position and zone is not usable.
bool parse_zone_source(const std::string& text, Zone* zone, ZoneNames* names,
                       std::vector<SourceError>* errors);

// The zone as source text, such that parsing it gives the same file bytes. Textures are
// named after their file names; notes (from read_zone) become comments at the top.
std::string zone_source_text(const Zone& zone, const std::vector<Finding>& notes);

// Fixed 16.16 value as the shortest decimal text that reads back to the same value.
std::string fixed_text(int32_t value);
