// Reading the zone source format (see docs/zone-source.md).
#include "zone_source.h"
#include "source_lexer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

// One Name=value part of a record line, split into tokens but not yet interpreted. By the time it
// is stored in Record::Fields, Items holds at least one token, because parse_line gives up on a
// line whose value is missing.
struct Field {
    std::string Name; // as written
    int Column;       // of the name
    // Column of the first token after the =, or one past the end of the line when nothing follows.
    // Messages about the value as a whole point here.
    int ValueColumn;
    std::vector<Token> Items;
    char Separator; // ',' or '|' when there are several items, else 0
    // Needed because Separator keeps only the last one seen: 1,2|3 leaves Separator at '|', and
    // only Mixed tells that a comma came before.
    bool Mixed;     // both separators used
};

// Which reference field of which record a name is to be resolved into.
enum RefField {
    REF_FLOOR_TEXTURE,
    REF_FLOOR_EFFECT,
    REF_WALL_POINT1,
    REF_WALL_POINT2,
    REF_WALL_TEXTURE,
    REF_WALL_EFFECT,
    REF_WALL_TOP_FLOOR,
    REF_WALL_BOT_FLOOR,
    REF_OBJECT_POINT,
    REF_OBJECT_TEXTURE
};

// A name met in a reference field, kept until the whole text is read so that a record can refer to
// one on a later line. Line and Column are stored because the message about an unknown name is
// made long after its line was read.
struct PendingRef {
    RefField Which;
    int Index; // of the record holding the field
    RecordKind Target;
    std::string Name;
    int Line, Column;
};

// State of the parse in progress, shared by the functions below and reset at the start of
// parse_zone_source. Errors points to the caller's vector, and Names to the caller's object or to
// a local of parse_zone_source, so neither may be used once that function has returned.
std::vector<SourceError>* Errors;
int Line;
std::vector<PendingRef> Pending;
// For each kind, maps a name to the index of the first record that carries it. Unnamed records
// have no entry.
std::map<std::string, int> NameIndex[KIND_COUNT];
ZoneNames* Names;
int PlayerLine;
// Runs parallel to zone->Walls, as WallColumns does: parse_record must push to all three together,
// since the length step looks them up by wall index.
std::vector<bool> LengthGiven; // per wall
std::vector<int> WallColumns;  // per wall, where its line begins

// Lines that made no record, so that their mistakes are not reported again as unknown
// names or wrong counts: the kind and the name of the line being read (-2 for no record
// line, -1 for a kind that is not known), the names given on lines of each kind that made
// no record, and whether such a line was a point or of an unknown kind (indices of
// points may then be off, and lengths are not computed).
int LineKind;
std::string LineName;
std::set<std::string> LostNames[KIND_COUNT];
std::set<std::string> LostAnyKind;
// While this is set, no missing Length is computed: after a lost point, index 5 may mean what
// should have been point 4, and the result or the complaint would be misleading.
bool PointsLost;

// Further mistakes are dropped silently in source_error, so a count of 50 may mean 50 or more.
constexpr size_t MAX_ERRORS = 50;

void error(int column, const std::string& text) {
    source_error(column, text);
}

// "a wall", "an effect"
std::string a_kind(const char* what) {
    return std::string(what[0] == 'e' || what[0] == 'o' ? "an " : "a ") + what;
}

// ---- fields of one record line ------------------------------------------------------

struct Record {
    RecordKind Kind; // KIND_COUNT for the player
    // Points to the word in parse_line's static list, or is null while the kind is unknown.
    // Messages built with a_kind need it set.
    const char* What;
    int Column;
    std::vector<Field> Fields;
};

// Returns the only match, since parse_line refuses a field given twice. The pointer leads into
// r->Fields and holds only while that vector is not changed.
Field* find_field(Record* r, const char* name) {
    for (Field& f : r->Fields)
        if (same_word(f.Name, name)) return &f;
    return nullptr;
}

// For fields that take exactly one value; f must not be null. A list such as 1,2 is reported here,
// so callers just stop on null.
const Token* single_item(Field* f) {
    if (f->Items.size() != 1) {
        error(f->ValueColumn, f->Name + " takes one value");
        return nullptr;
    }
    return &f->Items[0];
}

// Optional 16-bit number; *out keeps its default when the field is absent.
void take_word(Record* r, const char* name, int16_t* out) {
    Field* f = find_field(r, name);
    if (!f) return;
    if (const Token* t = single_item(f)) parse_word16(*t, out);
}

// Checks for the field first because take_word passes over an absent one in silence. True says
// only that the field is there, not that its value could be parsed.
bool take_required_word(Record* r, const char* name, int16_t* out) {
    if (find_field(r, name) == nullptr) {
        error(r->Column, a_kind(r->What) + " needs " + name);
        return false;
    }
    take_word(r, name, out);
    return true;
}

// Copies a name into a fixed 16-byte field and fills the rest with zeros. On a mistake out keeps
// what the caller put there.
void take_name(Record* r, const char* name, uint8_t out[16], bool required) {
    Field* f = find_field(r, name);
    if (!f) {
        if (required) error(r->Column, a_kind(r->What) + " needs " + name);
        return;
    }
    const Token* t = single_item(f);
    if (!t) return;
    const std::string& b = t->Text;
    // Fifteen characters leave room for the closing zero. Sixteen are accepted only when one of
    // them is itself a zero byte, so the field still contains an end mark.
    bool fits = b.size() <= 15 || (b.size() == 16 && b.find('\0') != std::string::npos);
    if (!fits) {
        error(t->Column, name + std::string(" \"") + b.substr(0, 40) + "\" has " +
                             std::to_string(b.size()) +
                             " characters; the 16-byte field holds at most 15 and a zero");
        return;
    }
    std::memset(out, 0, 16);
    std::memcpy(out, b.data(), b.size());
}

struct FlagName {
    const char* Name;
    uint32_t Bit;
};
const FlagName WallFlags[] = {{"Visible", WALL_VISIBLE},
                              {"Masked", WALL_MASKED},
                              {"TopEdge", WALL_TOPEDGE},
                              {"BotEdge", WALL_BOTEDGE},
                              {"SkyWall", WALL_SKYWALL}};
const FlagName FloorFlags[] = {{"Visible", FLOOR_VISIBLE}};
const FlagName EffectFlags[] = {{"TexMove", EFFECT_TEXMOVE},
                                {"Fading", EFFECT_FADING},
                                {"TopMove", EFFECT_TOPMOVE},
                                {"BotMove", EFFECT_BOTMOVE},
                                {"HMove", EFFECT_HMOVE}};

// Joins named bits and plain numbers with OR, so Visible|64 gives the bit of Visible plus 64. The
// names come from the table passed in, and max limits each number to the width of the record's
// flag word. Without a Flags field *out keeps its default.
template <size_t N>
void take_flags(Record* r, const FlagName (&names)[N], uint32_t max, uint32_t* out) {
    Field* f = find_field(r, "Flags");
    if (!f) return;
    // Mixed has to be tested as well, because a,b|c ends with '|' as its Separator.
    if (f->Separator == ',' || f->Mixed) {
        error(f->ValueColumn, "flags are joined with |, as in Visible|TopEdge");
        return;
    }
    uint32_t flags = 0;
    for (const Token& t : f->Items) {
        bool found = false;
        for (const FlagName& n : names)
            if (t.Type == TOK_WORD && same_word(t.Text, n.Name)) flags |= n.Bit, found = true;
        if (found) continue;
        if (t.Type == TOK_WORD && !t.Text.empty() && t.Text[0] >= '0' && t.Text[0] <= '9') {
            int64_t v;
            if (parse_integer(t, 0, max,
                              max == 0xFFFF ? "range of a 16-bit flag word (0 to 0xFFFF)"
                                            : "range of a 32-bit flag word",
                              &v))
                flags |= uint32_t(v);
            continue;
        }
        std::vector<std::string> all;
        std::string list;
        for (const FlagName& n : names) {
            all.push_back(n.Name);
            list += std::string(list.empty() ? "" : ", ") + n.Name;
        }
        error(t.Column, "unknown flag \"" + t.Text + "\" for " + a_kind(r->What) +
                            suggestion(t.Text, all) + "; the flags are " + list + " or a number");
    }
    *out = flags;
}

// Reference: '-' for none, an index, or the name of a record of the target kind.
void take_ref(Record* r, const char* name, RecordKind target, RefField which, int index,
              int16_t* out, bool required) {
    Field* f = find_field(r, name);
    if (!f) {
        if (required) error(r->Column, a_kind(r->What) + " needs " + name);
        return;
    }
    const Token* t = single_item(f);
    if (!t) return;
    // The lone - must be tested before the branch for numbers, which also accepts a leading minus
    // sign and would take it for a malformed number.
    if (t->Type == TOK_WORD && t->Text == "-") {
        *out = -1;
    } else if (t->Type == TOK_WORD && !t->Text.empty() &&
               (t->Text[0] == '-' || t->Text[0] == '+' ||
                (t->Text[0] >= '0' && t->Text[0] <= '9'))) {
        parse_word16(*t, out);
    } else if (t->Type == TOK_WORD && valid_name(t->Text)) {
        // The record may not have been read yet, so *out keeps its default of -1 for now, and
        // parse_zone_source fills the field in at the end.
        Pending.push_back({which, index, target, t->Text, Line, t->Column});
    } else {
        error(t->Column, std::string(name) + " takes the name or index of " +
                             a_kind(KindNames[target]) + ", or - for none");
    }
}

// Reads a group of exactly four numbers. When the field is absent or has the wrong shape, out is
// left as it was, which for an effect means zeros.
void take_group(Record* r, const char* name, int16_t out[4], const char* parts) {
    Field* f = find_field(r, name);
    if (!f) return;
    if (f->Items.size() != 4 || f->Separator != ',' || f->Mixed) {
        error(f->ValueColumn,
              std::string(name) + " takes four numbers separated by commas: " + parts);
        return;
    }
    for (int i = 0; i < 4; i++) parse_word16(f->Items[size_t(i)], &out[i]);
}

// Must be called once for each record added, named or not, so that Names->Names[kind] and
// Names->Lines[kind] keep the same indices as the zone's records.
void add_name(RecordKind kind, const std::string& name, int column) {
    if (!Names) return;
    Names->Names[kind].push_back(name);
    Names->Lines[kind].push_back(Line);
    if (name.empty()) return;
    auto it = NameIndex[kind].find(name);
    // The first record keeps the name. The later one has already been entered in the two lists
    // above, so indices stay in step, and references by this name go to the first.
    if (it != NameIndex[kind].end()) {
        error(column, a_kind(KindNames[kind]) + " named \"" + name +
                          "\" is already given on line " +
                          std::to_string(Names->Lines[kind][size_t(it->second)]));
        return;
    }
    NameIndex[kind][name] = int(Names->Names[kind].size()) - 1;
}

// References are signed 16-bit indices with -1 for none. With 32767 records the highest index is
// 32766, so each record can still be referred to.
bool room_for(const Zone& zone, RecordKind kind, int column) {
    if (zone_count(zone, kind) < 32767) return true;
    error(column, std::string("too many ") + KindNames[kind] + "s: a zone holds at most 32767");
    return false;
}

// Turns a line with sound syntax into a record. The record is added even when one of its values is
// wrong, so that later indices and names still fit and one mistake does not cause a string of
// others; the logged error makes the whole parse fail. Only a full list or a second player line
// adds nothing.
void parse_record(Record* r, const std::string& name, int name_column, Zone* zone) {
    switch (r->Kind) {
    case KIND_TEXTURE: {
        if (!room_for(*zone, r->Kind, r->Column)) return;
        ZoneTexture t;
        std::memset(t.Name, 0, 16);
        take_name(r, "Name", t.Name, true);
        zone->Textures.push_back(t);
        break;
    }
    case KIND_POINT: {
        if (!room_for(*zone, r->Kind, r->Column)) return;
        ZonePoint p = {0, 0};
        take_required_word(r, "X", &p.X);
        take_required_word(r, "Y", &p.Y);
        zone->Points.push_back(p);
        break;
    }
    case KIND_EFFECT: {
        if (!room_for(*zone, r->Kind, r->Column)) return;
        ZoneEffect e;
        // Groups that the line does not mention must be written as zeros, so the whole struct is
        // cleared first.
        std::memset(&e, 0, sizeof e);
        take_flags(r, EffectFlags, 0xFFFFFFFFu, &e.Flags);
        const char* moves = "value, minimum, maximum, delta";
        take_group(r, "TexMove", e.Params + GROUP_TEXMOVE,
                   "first value, first delta, second value, second delta");
        take_group(r, "TopMove", e.Params + GROUP_TOPMOVE, moves);
        take_group(r, "BotMove", e.Params + GROUP_BOTMOVE, moves);
        take_group(r, "HMove", e.Params + GROUP_HMOVE, moves);
        take_group(r, "Fading", e.Params + GROUP_FADING, moves);
        zone->Effects.push_back(e);
        break;
    }
    case KIND_FLOOR: {
        if (!room_for(*zone, r->Kind, r->Column)) return;
        ZoneFloor f = {0, 0, -1, -1};
        // The index this floor will have once it is pushed below. take_ref may store it in Pending
        // before the floor exists, so nothing between here and the push may return or add another
        // floor.
        int index = int(zone->Floors.size());
        uint32_t flags = 0;
        take_flags(r, FloorFlags, 0xFFFF, &flags);
        // Goes through uint16_t to keep the bit pattern: 0x8000 is stored as -32768 and written
        // back to the file as 0x8000.
        f.Flags = int16_t(uint16_t(flags));
        take_word(r, "Height", &f.Height);
        take_ref(r, "Texture", KIND_TEXTURE, REF_FLOOR_TEXTURE, index, &f.Texture, false);
        take_ref(r, "Effect", KIND_EFFECT, REF_FLOOR_EFFECT, index, &f.Effect, false);
        zone->Floors.push_back(f);
        break;
    }
    case KIND_WALL: {
        if (!room_for(*zone, r->Kind, r->Column)) return;
        ZoneWall w = {0, -1, -1, 128, 0, 0, -1, -1, -1, -1};
        int index = int(zone->Walls.size());
        uint32_t flags = 0;
        take_flags(r, WallFlags, 0xFFFF, &flags);
        w.Flags = int16_t(uint16_t(flags));
        take_ref(r, "Point1", KIND_POINT, REF_WALL_POINT1, index, &w.Point1, true);
        take_ref(r, "Point2", KIND_POINT, REF_WALL_POINT2, index, &w.Point2, true);
        take_word(r, "Top", &w.Top);
        take_word(r, "Bot", &w.Bot);
        take_ref(r, "Texture", KIND_TEXTURE, REF_WALL_TEXTURE, index, &w.Texture, false);
        take_ref(r, "Effect", KIND_EFFECT, REF_WALL_EFFECT, index, &w.Effect, false);
        take_ref(r, "TopFloor", KIND_FLOOR, REF_WALL_TOP_FLOOR, index, &w.TopFloor, false);
        take_ref(r, "BotFloor", KIND_FLOOR, REF_WALL_BOT_FLOOR, index, &w.BotFloor, false);
        // Length: computed once every reference is known, unless given here.
        Field* length = find_field(r, "Length");
        // LengthGiven is set by the presence of the field, not by its success, so a malformed
        // Length is not replaced by a computed one.
        if (length)
            if (const Token* t = single_item(length)) parse_fixed(*t, &w.Length);
        zone->Walls.push_back(w);
        LengthGiven.push_back(length != nullptr);
        WallColumns.push_back(r->Column);
        break;
    }
    case KIND_OBJECT: {
        if (!room_for(*zone, r->Kind, r->Column)) return;
        ZoneObject o = {0, -1, 0, 0, -1};
        int index = int(zone->Objects.size());
        take_word(r, "Spare", &o.Spare);
        take_ref(r, "Point", KIND_POINT, REF_OBJECT_POINT, index, &o.Point, true);
        take_word(r, "Height", &o.Height);
        take_word(r, "Angle", &o.Angle);
        take_ref(r, "Texture", KIND_TEXTURE, REF_OBJECT_TEXTURE, index, &o.Texture, false);
        zone->Objects.push_back(o);
        break;
    }
    default: { // the player
        if (!name.empty()) error(name_column, "the player has no name");
        // Lines count from 1, so 0 means that no player has been seen yet. The line is noted
        // before its fields are read, so a first player line with a bad value still makes a second
        // one a repeat.
        if (PlayerLine != 0) {
            error(r->Column, "the player is already given on line " + std::to_string(PlayerLine));
            return;
        }
        PlayerLine = Line;
        take_word(r, "X", &zone->X);
        take_word(r, "Y", &zone->Y);
        take_word(r, "Height", &zone->Height);
        take_name(r, "PaletteName", zone->PaletteName, false);
        // Leaves before add_name: KIND_COUNT lies past the end of the per-kind arrays used there.
        return;
    }
    }
    // Reached only when a record was pushed. The early returns for a full list skip it, which
    // keeps names and records aligned.
    add_name(r->Kind, name, name_column);
}

// Indexed by RecordKind, with the player last. Each string is both the text of a message and,
// through split_list, the list of fields that parse_line accepts. A field added here also needs a
// take_ call in parse_record, or its value is accepted and ignored.
const char* const FieldLists[KIND_COUNT + 1] = {
    "Name",
    "X, Y",
    "Flags, TexMove, TopMove, BotMove, HMove, Fading",
    "Flags, Height, Texture, Effect",
    "Flags, Point1, Point2, Top, Bot, Length, Texture, Effect, TopFloor, BotFloor",
    "Spare, Point, Height, Angle, Texture",
    "X, Y, Height, PaletteName"};

// Splits at a comma followed by one space, so the lists must use exactly that. For "X, Y" the
// first pass finds the separator at 1, stores X and moves to 3; the second finds none, stores Y
// and moves past the end.
std::vector<std::string> split_list(const char* list) {
    std::vector<std::string> out;
    std::string s = list;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(", ", start);
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Checks the syntax of one line and collects its fields, then hands them to parse_record. It stops
// at the first syntax mistake, leaving the zone unchanged; LineKind and LineName then tell
// parse_zone_source what was lost.
void parse_line(const std::string& line, Zone* zone) {
    std::vector<Token> tokens;
    size_t errors_before = Errors->size();
    const bool tokens_ok = tokenize(line, &tokens);
    // A blank line leaves LineKind at -2 and counts as no record. A line that failed before giving
    // a token could have been anything, so it is treated as an unknown kind.
    if (tokens.empty()) {
        if (!tokens_ok) LineKind = -1;
        return;
    }
    const Token& kind = tokens[0];
    // Must follow the order of RecordKind, with the player at KIND_COUNT, because the position
    // found is cast to the kind.
    static const char* const kinds[] = {"texture", "point",  "effect", "floor",
                                        "wall",    "object", "player"};
    Record r;
    r.Kind = KIND_COUNT;
    r.What = nullptr;
    r.Column = kind.Column;
    for (int k = 0; k <= KIND_COUNT; k++)
        if (kind.Type == TOK_WORD && same_word(kind.Text, kinds[k])) {
            r.Kind = RecordKind(k);
            r.What = kinds[k];
        }
    // Kind and name are noted before any return below, so that even a line the tokenizer refused
    // can excuse later references to its name.
    LineKind = r.What ? int(r.Kind) : -1;
    // The second word is a name unless an = follows it: in "point X=1" the X begins a field and
    // the point is unnamed.
    if (tokens.size() > 1 && tokens[1].Type == TOK_WORD &&
        (tokens.size() == 2 || tokens[2].Type != TOK_EQUALS))
        LineName = tokens[1].Text;
    if (!tokens_ok) return;
    if (r.What == nullptr) {
        std::vector<std::string> all(kinds, kinds + KIND_COUNT + 1);
        error(kind.Column, "unknown record kind \"" + kind.Text + "\"" +
                               suggestion(kind.Text, all) +
                               "; a line begins with player, texture, point, effect, floor, wall "
                               "or object");
        return;
    }
    size_t i = 1;
    std::string name;
    int name_column = 0;
    if (i < tokens.size() && tokens[i].Type == TOK_WORD &&
        (i + 1 >= tokens.size() || tokens[i + 1].Type != TOK_EQUALS)) {
        name = tokens[i].Text;
        name_column = tokens[i].Column;
        if (!valid_name(name)) {
            error(name_column, "\"" + name +
                                   "\" cannot be a name: a name begins with a letter or _ and "
                                   "holds letters, digits, _, . and -");
            return;
        }
        i++;
    }
    std::vector<std::string> allowed = split_list(FieldLists[r.Kind]);
    while (i < tokens.size()) {
        const Token& t = tokens[i];
        if (t.Type != TOK_WORD || i + 1 >= tokens.size() || tokens[i + 1].Type != TOK_EQUALS) {
            error(t.Column, "expected a field written as Name=value here");
            return;
        }
        bool known = false;
        for (const std::string& a : allowed)
            if (same_word(t.Text, a.c_str())) known = true;
        if (!known) {
            error(t.Column, "unknown field \"" + t.Text + "\" for " + a_kind(r.What) +
                                suggestion(t.Text, allowed) + "; its fields are " +
                                FieldLists[r.Kind]);
            return;
        }
        for (const Field& f : r.Fields)
            if (same_word(f.Name, t.Text.c_str())) {
                error(t.Column, "the field " + t.Text + " is given twice");
                return;
            }
        Field f;
        f.Name = t.Text;
        f.Column = t.Column;
        f.Separator = 0;
        f.Mixed = false;
        i += 2;
        // Steps over the field name and the =.
        f.ValueColumn = i < tokens.size() ? tokens[i].Column : int(line.size()) + 1;
        for (;;) {
            // A word followed by = starts the next field and cannot be a value. In "Top= Bot=0"
            // this reports Top as missing its value instead of taking Bot for it.
            bool next_field = i + 1 < tokens.size() && tokens[i].Type == TOK_WORD &&
                              tokens[i + 1].Type == TOK_EQUALS;
            if (i >= tokens.size() || next_field ||
                (tokens[i].Type != TOK_WORD && tokens[i].Type != TOK_STRING)) {
                error(i < tokens.size() ? tokens[i].Column : int(line.size()) + 1,
                      "a value is missing after " + f.Name + "=");
                return;
            }
            f.Items.push_back(tokens[i++]);
            // A separator demands another item, so the loop goes round again and a trailing comma
            // is reported as a missing value. Anything else ends this field.
            if (i < tokens.size() && (tokens[i].Type == TOK_COMMA || tokens[i].Type == TOK_BAR)) {
                char sep = tokens[i].Type == TOK_COMMA ? ',' : '|';
                if (f.Separator != 0 && f.Separator != sep) f.Mixed = true;
                f.Separator = sep;
                i++;
                continue;
            }
            break;
        }
        r.Fields.push_back(f);
    }
    if (Errors->size() != errors_before) return;
    parse_record(&r, name, name_column, zone);
}

// Finds the field by index instead of a pointer kept in Pending, because the zone's vectors may
// move their records as they grow. The index must belong to a record that was really added.
int16_t* ref_slot(Zone* zone, RefField which, int index) {
    size_t i = size_t(index);
    switch (which) {
    case REF_FLOOR_TEXTURE:
        return &zone->Floors[i].Texture;
    case REF_FLOOR_EFFECT:
        return &zone->Floors[i].Effect;
    case REF_WALL_POINT1:
        return &zone->Walls[i].Point1;
    case REF_WALL_POINT2:
        return &zone->Walls[i].Point2;
    case REF_WALL_TEXTURE:
        return &zone->Walls[i].Texture;
    case REF_WALL_EFFECT:
        return &zone->Walls[i].Effect;
    case REF_WALL_TOP_FLOOR:
        return &zone->Walls[i].TopFloor;
    case REF_WALL_BOT_FLOOR:
        return &zone->Walls[i].BotFloor;
    case REF_OBJECT_POINT:
        return &zone->Objects[i].Point;
    case REF_OBJECT_TEXTURE:
        return &zone->Objects[i].Texture;
    }
    return nullptr;
}

} // namespace

// Stamps the message with the current Line, so code that reports after the reading loop has to set
// Line first.
void source_error(int column, const std::string& text) {
    if (Errors->size() < MAX_ERRORS) Errors->push_back({Line, column, text});
}

// Works in four steps: reset the shared state, read each line, resolve the pending names, compute
// the lengths not given. Names must be resolved before lengths, since a wall's ends may be names.
// It goes on after mistakes to report as many as it can in one run.
bool parse_zone_source(const std::string& text, Zone* zone, ZoneNames* names,
                       std::vector<SourceError>* errors) {
    ZoneNames own;
    Names = names ? names : &own;
    for (int k = 0; k < KIND_COUNT; k++) {
        Names->Names[k].clear();
        Names->Lines[k].clear();
        NameIndex[k].clear();
    }
    Names->PlayerLine = 0;
    Errors = errors;
    errors->clear();
    Pending.clear();
    LengthGiven.clear();
    WallColumns.clear();
    PlayerLine = 0;
    zone_init(zone);

    for (std::set<std::string>& names : LostNames) names.clear();
    LostAnyKind.clear();
    PointsLost = false;
    std::map<size_t, bool> faulty_wall;

    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // a UTF-8 mark
    Line = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Line++;
        LineKind = -2;
        LineName.clear();
        int counts[KIND_COUNT];
        // Comparing these counts with those after parse_line shows whether the line made a record.
        for (int k = 0; k < KIND_COUNT; k++) counts[k] = zone_count(*zone, RecordKind(k));
        const size_t errors_before = errors->size();
        parse_line(text.substr(start, end - start), zone);
        // A wall whose own line has a mistake gets no Length of its own either.
        if (zone->Walls.size() > size_t(counts[KIND_WALL]) && errors->size() != errors_before)
            faulty_wall[zone->Walls.size() - 1] = true;
        if (LineKind == -1) {
            // The unknown kind may have been a misspelt point, which would shift the indices of
            // the points after it.
            PointsLost = true;
            if (!LineName.empty()) LostAnyKind.insert(LineName);
        } else if (LineKind >= 0 && LineKind < KIND_COUNT &&
                   zone_count(*zone, RecordKind(LineKind)) == counts[LineKind]) {
            if (LineKind == KIND_POINT) PointsLost = true;
            if (!LineName.empty()) LostNames[LineKind].insert(LineName);
        }
        start = end + 1;
    }
    Names->PlayerLine = PlayerLine;

    // References by name, also when lines had mistakes: every unknown name is reported
    // in the same run, except names that a line with a mistake of its own gave.
    std::vector<bool> ends_unknown(zone->Walls.size(), false);
    for (const PendingRef& p : Pending) {
        // Puts the message on the line that holds the reference.
        Line = p.Line;
        auto it = NameIndex[p.Target].find(p.Name);
        if (it == NameIndex[p.Target].end()) {
            // Marked before the check for lost names, so the length step skips this wall even when
            // no message is given for it.
            if (p.Which == REF_WALL_POINT1 || p.Which == REF_WALL_POINT2)
                ends_unknown[size_t(p.Index)] = true;
            if (LostNames[p.Target].count(p.Name) || LostAnyKind.count(p.Name)) continue;
            // No more messages would be kept. The references left unresolved do no harm, because
            // the parse has already failed.
            if (errors->size() >= MAX_ERRORS) break;
            std::vector<std::string> all;
            for (const auto& n : NameIndex[p.Target]) all.push_back(n.first);
            error(p.Column, std::string("no ") + KindNames[p.Target] + " is named \"" + p.Name +
                                "\"" + suggestion(p.Name, all));
            continue;
        }
        *ref_slot(zone, p.Which, p.Index) = int16_t(it->second);
    }

    // Lengths from the points, unless the points themselves are in doubt.
    int points = int(zone->Points.size());
    for (size_t i = 0; i < zone->Walls.size() && !PointsLost; i++) {
        if (LengthGiven[i] || ends_unknown[i] || faulty_wall.count(i)) continue;
        ZoneWall& w = zone->Walls[i];
        Line = Names->Lines[KIND_WALL][i];
        // Valid indices run from 0 to points - 1. This also catches -1, which a - in Point1 or
        // Point2 gives; such a wall is accepted only with its own Length.
        if (w.Point1 < 0 || w.Point1 >= points || w.Point2 < 0 || w.Point2 >= points) {
            // Names the first bad end: with 4 points, Point1=2 and Point2=4 report 4.
            int bad = w.Point1 < 0 || w.Point1 >= points ? w.Point1 : w.Point2;
            error(WallColumns[i], "the wall's Length cannot be computed: " + std::to_string(bad) +
                                      " is not a point of this zone (it has " +
                                      std::to_string(points) + "); give Length or a valid point");
            continue;
        }
        const ZonePoint& a = zone->Points[size_t(w.Point1)];
        const ZonePoint& b = zone->Points[size_t(w.Point2)];
        // Can fail for valid points, since two 16-bit coordinates may lie up to 65535 apart.
        if (!wall_length(a.X, a.Y, b.X, b.Y, &w.Length))
            error(WallColumns[i],
                  "the wall's points are too far apart: a Length holds at most 32767.99998");
    }
    // Unknown names and missing lengths were reported after all lines had been read, so sorting
    // puts them back among the mistakes of their lines. Being stable, it keeps the order of
    // messages at the same position.
    std::stable_sort(errors->begin(), errors->end(),
                     [](const SourceError& a, const SourceError& b) {
                         return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
                     });
    return errors->empty();
}
