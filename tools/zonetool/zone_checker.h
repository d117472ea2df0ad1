// The checker for a program that holds a zone in a model of its own (the editor): the
// bytes of the zone's file in, the findings out, exactly as zonetool check finds them.
// Nothing of zonetool's own model shows here, so that its names and the program's never
// meet in one translation unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a finding concerns.
enum CheckedKind : int {
    CHECKED_ZONE = -1, // the zone or the file as a whole
    CHECKED_TEXTURE = 0,
    CHECKED_POINT,
    CHECKED_EFFECT,
    CHECKED_FLOOR,
    CHECKED_WALL,
    CHECKED_OBJECT,
    CHECKED_PLAYER, // the player's start and the palette
};

struct CheckedFinding {
    std::string Subject; // "wall 3", "walls 4-7", "texture 2 \"STONE.TEX\"", "player", "zone"
    std::string Text;    // what is wrong, then why it matters
    CheckedKind Kind;
    int Index; // the record (the first, when the finding is about several); -1 for none
};

// Checks a zone file given as bytes, with its texture and palette files looked for in dir
// ("" for the current directory), the findings in the order zonetool check prints them.
// Returns false, with *error set, when the bytes are not a zone file at all.
bool check_zone_file(const uint8_t* data, size_t size, const std::string& dir,
                     std::vector<CheckedFinding>* findings, std::string* error);
