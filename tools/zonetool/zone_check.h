// The checker: everything in a zone that would stop the engine or the editor, or that
// would look wrong, one finding per line.
#pragma once

#include "zone.h"
#include "zone_read.h"

#include <string>
#include <vector>

// What a texture file looks like on disk, for judging how it is used.
struct TextureFile {
    bool Found;     // the file exists in the directory
    long long Size; // its size in bytes
    uint8_t Header[64];
    int HeaderBytes; // bytes of the header actually present (0 to 64)
    int OpenError;   // errno when the file is there but could not be opened, else 0
};

// Looks for name in dir as the programs would: the exact name first, then a
// case-insensitive match. Returns the path found, or "" when there is none.
std::string find_in_dir(const std::string& dir, const std::string& name);

// Reads what the checker needs of a file: its size and its first 64 bytes.
TextureFile read_texture_file(const std::string& dir, const std::string& name);

// Checks the records of a zone. names (may be null) gives record names for the
// messages; dir is where the texture and palette files are looked for (when look_for_files
// is false, files are not looked at).
void check_zone(const Zone& zone, const ZoneNames* names, const std::string& dir,
                bool look_for_files, std::vector<Finding>* findings);

// Rings of walls turned inside out: each a closed ring of walls that all face away from
// the region they enclose (the ring runs counter-clockwise, X east and Y north), at least
// one of them facing the empty map (a ray straight out of its face meets no wall, or
// meets the first from behind), so that the ring is no pillar standing in a room.
struct WallRing {
    // The ring's walls in ascending order, with every other wall that joins the same two
    // places the same way as one of them (a walk round the ring cannot tell them apart).
    std::vector<int> Walls;
    int Own; // the first wall that no other wall lies along (the first wall when none)
};
// The rings in ascending order of their walls.
std::vector<WallRing> outward_rings(const Zone& zone);

// Checks a zone file given as bytes: its layout (as the editor and the engine walk it),
// the engine's 4,096-byte limit and then its records. Returns false, with *error set,
// when the bytes are not a zone file at all.
bool check_zone_bytes(const uint8_t* data, size_t size, const std::string& dir, bool look_for_files,
                      std::vector<Finding>* findings, std::string* error);
