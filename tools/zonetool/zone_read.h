// Reading zone files: the whole file as the editor walks it, and the engine's walk of
// its first 4,096 bytes.
#pragma once

#include "zone.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One thing worth telling about a zone: what it concerns ("wall 3", "file") and what
// is wrong with it. Kind and Index name the record for programs that show it: a
// RecordKind and the record's index (the first, when the finding is about several),
// FINDING_PLAYER for the player's line, -1 for the zone or the file as a whole.
struct Finding {
    std::string Subject;
    std::string Text;
    int Kind = -1;
    int Index = -1;
};
constexpr int FINDING_PLAYER = KIND_COUNT;

// Reads a whole zone file the way the editor does: one tag word at a time, other words
// skipped, words missing at the end read as -1 (bytes as FFh). Records that lie wholly
// past the end are not kept. Anything unusual in the layout (unknown words, missing,
// repeated or reordered chunks, negative counts, a short file, an odd last byte, a
// reserved word that is not 0) is added to notes. Returns false, with zone untouched,
// when the file does not begin with the signature.
bool read_zone(const uint8_t* data, size_t size, Zone* zone, std::vector<Finding>* notes);

// The engine's walk over the first 4,096 bytes, with the rules by which it rejects a
// zone whose layout it cannot follow. Returns "" when the walk accepts the layout,
// otherwise what stops it.
std::string engine_walk(const uint8_t* data, size_t size);

// "byte 1234" style position text used in messages.
std::string byte_position(size_t offset);
