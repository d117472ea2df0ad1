// Saving the zone to a zone file and loading one, by the name ZoneName.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The file-name prompt of Save and Load: edits a copy of ZoneName. Enter gives the name in
// name (NAME_SIZE bytes; ".ZON" appended without a dot) and true; Escape or a click
// gives false and changes nothing, and so does a name that ".ZON" would make too long
// (said in the prompt box).
bool ask_file_name(char* name);

// File/Save and the key s: asks for the name; a file of that name other than the zone's
// own asks "NAME exists. Replace? (Y/N)" first; the file it replaces is kept as NAME.BAK.
// Then writes the zone. A save that is cancelled or fails (said in the prompt box)
// leaves ZoneName and every file as they were. True when the zone was saved.
bool save_zone();
// File/Load and the key l: with unsaved changes asks first (confirm_discard), then asks
// for the name and reads the zone. A file that cannot be opened or is refused leaves the
// zone and ZoneName as they were and says why in the prompt box. True when loaded.
bool load_zone();
// Before a command that would drop unsaved changes (Exit, Alt+X, closing the window,
// New, Load): "Save changes to NAME? (Y/N, Esc = cancel)". Y saves first, N goes on,
// Escape cancels. True when the caller may go on (no changes, N, or a save that worked).
bool confirm_discard();
// Whether ZoneName is a file the zone was read from or written to (not a new zone's name).
extern bool ZoneHasFile;
// The name beside a zone file with another extension: ("ROOM.ZON", ".BAK") is ROOM.BAK.
std::string sibling_name(const char* zone, const char* extension);

// One file word, low byte first. A byte read past the end counts as FFh.
void write_word(std::FILE* file, int16_t word);
int16_t read_word(std::FILE* file);

// The work behind save_zone and load_zone, without prompt or drawing.
// write_zone_file replaces path through the safe writer (common/safe_file.h): the file
// appears only when every byte was written and flushed; returns false on any failure.
bool write_zone_file(const char* path);
// read_zone_file loads path (found as DOS would, case-insensitively) into the model,
// starting from an empty zone (kinds the file lacks are empty, the start and palette as in
// a new zone; the templates stay), and rebuilds the use counts. A file that cannot be
// opened, does not start with the zone signature, or would break the tables (a count
// above a table's capacity or below 0, a wall end or object point that is no point of the
// file, a file that ends inside a chunk) is refused: the model is left untouched, *why (when given)
// says "PATH: reason", and false is returned. Other references outside their table read as none.
bool read_zone_file(const char* path, std::string* why = nullptr);
