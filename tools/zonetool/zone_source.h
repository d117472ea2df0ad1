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

// Parses source text into zone (names may be null). Returns true when the text has no
// mistake; otherwise errors lists each one with its position and zone is not usable.
bool parse_zone_source(const std::string& text, Zone* zone, ZoneNames* names,
                       std::vector<SourceError>* errors);

// The zone as source text, such that parsing it gives the same file bytes. Textures are
// named after their file names; notes (from read_zone) become comments at the top.
std::string zone_source_text(const Zone& zone, const std::vector<Finding>& notes);
