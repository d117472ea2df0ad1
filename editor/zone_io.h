// Saving the zone to a zone file and loading one, by the name ZoneName.
#pragma once

#include <cstdint>
#include <cstdio>

// The file-name prompt of Save and Load: edits ZoneName, appends ".ZON" without a dot.
void ask_file_name();

// File/Save and the key s: asks for the name, then writes the zone. When the file cannot
// be written completely, the old file stays as it was and ZoneName becomes "NONAME.ZON".
void save_zone();
// File/Load and the key l: asks for the name, then reads the zone. A file that cannot be
// opened or is refused leaves the zone unchanged and ZoneName becomes "NONAME.ZON".
void load_zone();

// One file word, low byte first. A byte read past the end counts as FFh.
void write_word(std::FILE* file, int16_t word);
int16_t read_word(std::FILE* file);

// The work behind save_zone and load_zone, without prompt or drawing.
// write_zone_file replaces path through the safe writer (common/safe_file.h): the file
// appears only when every byte was written and flushed; returns false on any failure.
bool write_zone_file(const char* path);
// read_zone_file loads path (found as DOS would, case-insensitively) into the model and
// rebuilds the use counts. A file that cannot be opened, does not start with the zone
// signature, or would break the tables (a count above a table's capacity or below 0, a
// wall end or object point that is no point of the loaded zone) is refused: the model is
// left untouched and false returned. Other references outside their table read as none.
bool read_zone_file(const char* path);
