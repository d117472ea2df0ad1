/*
 * Turns the bytes of a zone file into records, noting each departure from the expected layout, and
 * separately judges the same bytes by the engine's stricter rules. read_zone() sets up a cursor
 * shared by the helpers, takes one word at a time as a chunk tag and hands each known chunk to
 * read_chunk(), which fills the zone through read_record(). It carries on past damage where it
 * can, while engine_walk() uses only its arguments and stops at the first fault. Since the cursor
 * and the list of notes are file-level variables, only one read_zone() may run at a time.
 */
#include "zone_read.h"

#include <cstring>

namespace {

// These borrow the caller's bytes and list for the length of one read_zone() call, which sets them
// all again each time.
const uint8_t* Data;
size_t Size;
size_t Pos;  // byte position of the next read
bool MetEnd; // a read went past the end of the file
std::vector<Finding>* Notes;

std::string tag_text(int kind) {
    return std::string("'") + ChunkTags[kind] + "' chunk";
}

// The whole 16-bit word must match, so a tag letter followed by a nonzero byte is no tag.
int chunk_of_tag(uint16_t word) {
    for (int k = 0; k < CHUNK_COUNT; k++)
        if (word == uint16_t(ChunkTags[k])) return k;
    return -1;
}

// Past the end the cursor stays put and FFh is returned, so a word wholly beyond the file reads as
// -1. Callers must look at MetEnd to tell that from a real FFh.
uint8_t read_byte() {
    if (Pos < Size) return Data[Pos++];
    MetEnd = true;
    return 0xFF;
}

// The low byte comes first. The two reads are separate statements because C++ does not fix the
// order of calls within one expression.
int16_t read_word() {
    uint8_t lo = read_byte();
    uint8_t hi = read_byte();
    return int16_t(uint16_t(lo | hi << 8));
}

void read_name(uint8_t name[16]) {
    for (int i = 0; i < 16; i++) name[i] = read_byte();
}

void note(const std::string& subject, const std::string& text) {
    Notes->push_back({subject, text});
}

// The order of the reads is the file's layout, since each one moves the cursor; swapping two lines
// would swap the fields.
void read_record(int kind, Zone* zone) {
    switch (kind) {
    case CHUNK_TEXTURES: {
        ZoneTexture t;
        read_name(t.Name);
        zone->Textures.push_back(t);
        break;
    }
    case CHUNK_POINTS: {
        ZonePoint p;
        p.X = read_word();
        p.Y = read_word();
        zone->Points.push_back(p);
        break;
    }
    case CHUNK_EFFECTS: {
        ZoneEffect e;
        // The halves go through uint16_t so that a low word of 8000h is not sign-extended over the
        // high one.
        uint16_t lo = uint16_t(read_word());
        uint16_t hi = uint16_t(read_word());
        e.Flags = uint32_t(lo) | uint32_t(hi) << 16;
        for (int16_t& p : e.Params) p = read_word();
        zone->Effects.push_back(e);
        break;
    }
    case CHUNK_FLOORS: {
        ZoneFloor f;
        f.Flags = read_word();
        f.Height = read_word();
        f.Texture = read_word();
        f.Effect = read_word();
        zone->Floors.push_back(f);
        break;
    }
    case CHUNK_WALLS: {
        ZoneWall w;
        w.Flags = read_word();
        w.Point1 = read_word();
        w.Point2 = read_word();
        w.Top = read_word();
        w.Bot = read_word();
        // The low word is first here too: 8000h then 0001h gives 18000h, or 98304.
        uint16_t lo = uint16_t(read_word());
        uint16_t hi = uint16_t(read_word());
        w.Length = int32_t(uint32_t(lo) | uint32_t(hi) << 16);
        w.Texture = read_word();
        w.Effect = read_word();
        w.TopFloor = read_word();
        w.BotFloor = read_word();
        zone->Walls.push_back(w);
        break;
    }
    case CHUNK_OBJECTS: {
        ZoneObject o;
        o.Spare = read_word();
        o.Point = read_word();
        o.Height = read_word();
        o.Angle = read_word();
        o.Texture = read_word();
        zone->Objects.push_back(o);
        break;
    }
    }
}

void clear_kind(int kind, Zone* zone) {
    switch (kind) {
    case CHUNK_TEXTURES:
        zone->Textures.clear();
        break;
    case CHUNK_POINTS:
        zone->Points.clear();
        break;
    case CHUNK_EFFECTS:
        zone->Effects.clear();
        break;
    case CHUNK_FLOORS:
        zone->Floors.clear();
        break;
    case CHUNK_WALLS:
        zone->Walls.clear();
        break;
    case CHUNK_OBJECTS:
        zone->Objects.clear();
        break;
    }
}

// The engine's verdict on a position that lies inside the bytes it reads.
std::string engine_part(size_t offset) {
    // Callers pass the position where the chunk or the stray words begin, so a chunk that starts
    // within the limit counts even if it breaks off beyond it.
    return offset < size_t(ENGINE_READ_LIMIT)
               ? "; the engine rejects the zone (\"Bad zone file format!\")"
               : "";
}

// Expects the cursor just past the tag; tag_at serves only the messages.
void read_chunk(int kind, size_t tag_at, Zone* zone) {
    std::string subject = tag_text(kind) + " at " + byte_position(tag_at);
    if (kind == CHUNK_PLAYER) {
        zone->Reserved = read_word();
        zone->X = read_word();
        zone->Y = read_word();
        zone->Height = read_word();
        read_name(zone->PaletteName);
        // The short read is tested first, because the FFh filler could otherwise be reported as a
        // nonzero reserved word.
        if (MetEnd)
            note(subject, "the file ends inside the chunk; the editor refuses the file" +
                              engine_part(tag_at));
        else if (zone->Reserved != 0)
            note(subject, "its reserved second word is " + std::to_string(zone->Reserved) +
                              "; readers skip it and writers put 0 there");
        return;
    }
    // Cleared before the count is read, so a repeated chunk with a bad count still discards the
    // records of the earlier one.
    clear_kind(kind, zone);
    int16_t count = read_word();
    if (MetEnd) {
        note(subject, "the file ends before the chunk's count; the editor reads it as -1 and "
                      "refuses the file" +
                          engine_part(tag_at));
        return;
    }
    if (count < 0) {
        note(subject, "its count is " + std::to_string(count) + "; the editor refuses the file" +
                          engine_part(tag_at));
        return;
    }
    size_t record_bytes = size_t(ChunkRecordWords[kind]) * 2;
    size_t whole = (Size - Pos) / record_bytes;
    size_t kept = size_t(count);
    bool partial = false;
    // An overstated count is cut to what the file holds, plus one record when bytes are left over.
    // With 4-byte points, a count of 5 and 14 bytes left, three are whole and a fourth is kept
    // with its missing half read as -1.
    if (kept > whole) {
        partial = (Size - Pos) % record_bytes != 0;
        kept = whole + (partial ? 1 : 0);
        note(subject, "the file ends inside the chunk: it announces " + std::to_string(count) +
                          " records but holds " + std::to_string(whole) +
                          (partial ? " and part of one more" : "") +
                          "; the editor refuses the file" + engine_part(tag_at));
    }
    for (size_t i = 0; i < kept; i++) read_record(kind, zone);
    // When the data stops exactly between two records no read has failed, so the end is marked by
    // hand to stop the loop in read_zone().
    if (size_t(count) > kept) {
        MetEnd = true;
        Pos = Size;
    }
}

} // namespace

std::string byte_position(size_t offset) {
    return "byte " + std::to_string(offset);
}

bool read_zone(const uint8_t* data, size_t size, Zone* zone, std::vector<Finding>* notes) {
    // Tested before anything is stored, so a refused file leaves the zone and the notes untouched.
    if (size < 2 || data[0] != (ZONE_SIGNATURE & 0xFF) || data[1] != ZONE_SIGNATURE >> 8)
        return false;
    Data = data;
    Size = size;
    Pos = 2;
    MetEnd = false;
    Notes = notes;

    zone_init(zone);
    for (bool& has : zone->HasChunk) has = false;
    std::memset(zone->PaletteName, 0, sizeof zone->PaletteName);
    zone->X = zone->Y = zone->Height = 0;

    // Tags beyond the array are read but not recorded. That cannot hide a wrong order, since a
    // rising run holds at most CHUNK_COUNT tags and a full array must already contain a repeat.
    int order[CHUNK_COUNT * 4];
    int seen = 0;
    size_t unknown_from = 0, unknown_words = 0;
    // Joins a run of unknown words into one note. It is called before a known chunk is read, which
    // keeps the notes in file order, and once more after the loop for a run at the end.
    auto flush_unknown = [&]() {
        if (unknown_words == 0) return;
        std::string what =
            unknown_words == 1
                ? "the word at " + byte_position(unknown_from) + " is not a chunk tag"
                : "the " + std::to_string(unknown_words) + " words from " +
                      byte_position(unknown_from) + " on are not chunk tags";
        note("file",
             what + (unknown_words == 1 ? "; the editor skips it" : "; the editor skips them") +
                 engine_part(unknown_from));
        unknown_words = 0;
    };

    // The size test means that reading a tag never meets the end; only read_chunk() can set
    // MetEnd.
    while (Pos + 2 <= Size && !MetEnd) {
        size_t at = Pos;
        int kind = chunk_of_tag(uint16_t(read_word()));
        if (kind < 0) {
            if (unknown_words == 0) unknown_from = at;
            unknown_words++;
            continue;
        }
        flush_unknown();
        if (zone->HasChunk[kind])
            note(tag_text(kind) + " at " + byte_position(at),
                 "the chunk appears a second time; its records replace the earlier ones");
        zone->HasChunk[kind] = true;
        if (seen < int(sizeof order / sizeof order[0])) order[seen++] = kind;
        read_chunk(kind, at, zone);
    }
    flush_unknown();
    if (!MetEnd && Pos < Size)
        note("file",
             "it ends with an odd byte at " + byte_position(Pos) + ", which both readers ignore");

    // The player chunk comes first and has no entry in KindNames, hence k - 1.
    for (int k = 0; k < CHUNK_COUNT; k++) {
        if (zone->HasChunk[k]) continue;
        if (k == CHUNK_PLAYER)
            note("file", "the 'P' chunk is missing: the engine rejects the zone (\"Bad zone "
                         "file format!\") and the editor keeps the player start and palette it "
                         "held");
        else
            note("file", "the " + tag_text(k) + " is missing: the editor keeps the " +
                             KindNames[k - 1] + "s it held before loading, the engine has none");
    }
    bool in_order = true;
    // The kinds must strictly rise, so a repeated chunk also counts as out of order.
    for (int i = 1; i < seen; i++)
        if (order[i] <= order[i - 1]) in_order = false;
    if (in_order == false)
        note("file", "the chunks are not in the order P, T, V, E, F, W, O: the editor rebuilds "
                     "use counts and the engine resolves references in that order");
    return true;
}

// Returns "" when the engine would accept the file, otherwise the first reason against it. "Them"
// in the messages means the bytes that the engine reads.
std::string engine_walk(const uint8_t* data, size_t size) {
    size_t bytes = size < size_t(ENGINE_READ_LIMIT) ? size : size_t(ENGINE_READ_LIMIT);
    size_t words = bytes / 2;
    auto word = [&](size_t i) { return uint16_t(data[2 * i] | data[2 * i + 1] << 8); };
    if (words < 1 || word(0) != ZONE_SIGNATURE) return "the file does not begin with 5Ah 43h";
    bool has_player = false;
    size_t pos = 1;
    for (;;) {
        size_t start = pos;
        // The loop goes on to the next kind after a match, so chunks in the usual order are all
        // taken in one pass. With W before F, the first pass takes W and a second takes F; a pass
        // that takes nothing has met an unknown word.
        for (int k = 0; k < CHUNK_COUNT; k++) {
            if (pos >= words || word(pos) != uint16_t(ChunkTags[k])) continue;
            std::string where = tag_text(k) + " at " + byte_position(2 * pos);
            size_t length;
            if (k == CHUNK_PLAYER) {
                // Tag, reserved word, X, Y and Height make five words, and the 16-byte palette
                // name makes eight more.
                length = 13;
                has_player = true;
            } else {
                if (pos + 1 >= words) return "the count of the " + where + " is not in them";
                int16_t count = int16_t(word(pos + 1));
                // This has to precede the conversion to size_t, which would turn a negative count
                // into a huge length.
                if (count < 0)
                    return "the " + where + " has the negative count " + std::to_string(count);
                length = 2 + size_t(count) * size_t(ChunkRecordWords[k]);
            }
            if (pos + length > words) return "the records of the " + where + " run past them";
            pos += length;
        }
        // Tested before the unknown-word case, so a file that ends right after a chunk, or after
        // the signature, is not blamed for a bad tag.
        if (pos >= words) break;
        if (pos == start) return "the word at " + byte_position(2 * pos) + " is not a chunk tag";
    }
    if (!has_player) return "there is no 'P' chunk in them";
    return "";
}
