// Writing a zone in the source format.
#include "zone_source.h"

#include <cstdio>
#include <set>

namespace {

// Named bits are written in table order and cleared from flags as they go. What remains is written
// as one hexadecimal number at the end, so an unnamed 0x100 beside Visible gives "Visible|0x100"
// and no bit is lost.
std::string flags_text(uint32_t flags, const char* const* names, const uint32_t* bits, int n) {
    if (flags == 0) return "0";
    std::string out;
    for (int i = 0; i < n; i++)
        if (flags & bits[i]) {
            out += (out.empty() ? "" : "|") + std::string(names[i]);
            flags &= ~bits[i];
        }
    if (flags != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", unsigned(flags));
        out += (out.empty() ? "" : "|") + std::string(hex);
    }
    return out;
}

// The cast to uint16_t keeps a set top bit from being sign-extended: -32768 has to reach
// flags_text() as 0x8000, not 0xFFFF8000. The two tables run in parallel, so a new flag needs an
// entry at the same place in both and a higher count.
std::string wall_flags(int16_t flags) {
    static const char* const names[] = {"Visible", "Masked", "TopEdge", "BotEdge", "SkyWall"};
    static const uint32_t bits[] = {WALL_VISIBLE, WALL_MASKED, WALL_TOPEDGE, WALL_BOTEDGE,
                                    WALL_SKYWALL};
    return flags_text(uint16_t(flags), names, bits, 5);
}

std::string floor_flags(int16_t flags) {
    static const char* const names[] = {"Visible"};
    static const uint32_t bits[] = {FLOOR_VISIBLE};
    return flags_text(uint16_t(flags), names, bits, 1);
}

std::string effect_flags(uint32_t flags) {
    static const char* const names[] = {"TexMove", "Fading", "TopMove", "BotMove", "HMove"};
    static const uint32_t bits[] = {EFFECT_TEXMOVE, EFFECT_FADING, EFFECT_TOPMOVE, EFFECT_BOTMOVE,
                                    EFFECT_HMOVE};
    return flags_text(flags, names, bits, 5);
}

// Refuses blanks, control characters, bytes outside ASCII and the characters that the source text
// itself uses as punctuation.
bool bare_char(uint8_t c) {
    return c > 0x20 && c < 0x7F && c != '#' && c != '"' && c != '=' && c != ',' && c != '|';
}

// A 16-byte name as a value: bare when it is plain, otherwise quoted with escapes and
// every meaningful byte, so that the field comes back byte for byte.
std::string name_value(const uint8_t name[16]) {
    // Only trailing zeros are dropped. A zero followed by other bytes is kept, and a name of
    // sixteen zeros leaves last at -1, which is written as an empty pair of quotes.
    int last = 15;
    while (last >= 0 && name[last] == 0) last--;
    bool bare = last >= 0;
    // An inner zero fails bare_char() too, so a name with bytes after its terminator is always
    // quoted.
    for (int i = 0; i <= last; i++)
        if (!bare_char(name[i])) bare = false;
    if (bare) return std::string(reinterpret_cast<const char*>(name), size_t(last + 1));
    std::string out = "\"";
    for (int i = 0; i <= last; i++) {
        uint8_t c = name[i];
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c == 0) {
            out += "\\0";
        } else if (c < 0x20 || c >= 0x7F) {
            // Two digits are always written, so a byte 07h becomes \x07 and the escape has a fixed
            // width.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A record name made from a texture's file name: "BRICK.TEX" gives "brick".
std::string texture_name(const uint8_t name[16], std::set<std::string>* taken) {
    // The stem ends at the first dot or zero byte. Characters other than letters, digits, "_" and
    // "-" become "_", so "WALL 01.TEX" gives "wall_01".
    std::string stem;
    for (int i = 0; i < 16 && name[i] != 0 && name[i] != '.'; i++) {
        char c = char(name[i]);
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        stem += ok ? c : '_';
    }
    // A name with no stem, such as ".TEX", gets no record name and takes no place in the set.
    // ref() then falls back to the texture's number.
    if (stem.empty()) return "";
    // A leading digit or hyphen gets a "t" in front ("2DOOR.TEX" gives "t2door"), which keeps
    // names apart from the numbers and the "-" that ref() writes.
    if (!((stem[0] >= 'a' && stem[0] <= 'z') || stem[0] == '_')) stem = "t" + stem;
    std::string unique = stem;
    // The suffixed name is tested as well: a second "brick" becomes "brick_2", or "brick_3" when
    // some texture already took "brick_2".
    for (int n = 2; taken->count(unique); n++) unique = stem + "_" + std::to_string(n);
    taken->insert(unique);
    return unique;
}

// Gives "-" for -1, the record's name when it has one, and the plain number otherwise. An index
// out of range is therefore written as it stands, and the range test has to come before names is
// indexed. Kinds without names pass a null names, for which count does not matter.
std::string ref(int16_t index, int count, const std::vector<std::string>* names) {
    if (index == -1) return "-";
    if (names && index >= 0 && index < count && !(*names)[size_t(index)].empty())
        return (*names)[size_t(index)];
    return std::to_string(index);
}

// Pads to 64 columns so that the index comments line up. A longer line is not cut; its comment
// just starts further right.
void line(std::string* out, const std::string& text, size_t index) {
    std::string l = text;
    if (l.size() < 64) l.append(64 - l.size(), ' ');
    *out += l + "  # " + std::to_string(index) + "\n";
}

} // namespace

std::string zone_source_text(const Zone& zone, const std::vector<Finding>& notes) {
    std::string out = "# Zone source (zonetool). Records are numbered from 0 in each kind;\n"
                      "# the number after # is the index that references use.\n";
    for (const Finding& n : notes) out += "# note: " + n.Subject + ": " + n.Text + "\n";
    out += "\nplayer X=" + std::to_string(zone.X) + " Y=" + std::to_string(zone.Y) +
           " Height=" + std::to_string(zone.Height) +
           " PaletteName=" + name_value(zone.PaletteName) + "\n";

    // All texture names are settled before any record is written, because floors, walls and
    // objects refer to them. Names are given in record order, so the first of several equal stems
    // keeps the plain one.
    std::set<std::string> taken;
    std::vector<std::string> tex_names;
    for (const ZoneTexture& t : zone.Textures) tex_names.push_back(texture_name(t.Name, &taken));
    int textures = int(zone.Textures.size()), points = int(zone.Points.size());

    if (!zone.Textures.empty()) out += "\n";
    for (size_t i = 0; i < zone.Textures.size(); i++) {
        std::string name = tex_names[i].empty() ? "" : " " + tex_names[i];
        line(&out, "texture" + name + " Name=" + name_value(zone.Textures[i].Name), i);
    }
    if (!zone.Points.empty()) out += "\n";
    for (size_t i = 0; i < zone.Points.size(); i++)
        line(&out,
             "point X=" + std::to_string(zone.Points[i].X) +
                 " Y=" + std::to_string(zone.Points[i].Y),
             i);
    if (!zone.Effects.empty()) out += "\n";
    for (size_t i = 0; i < zone.Effects.size(); i++) {
        const ZoneEffect& e = zone.Effects[i];
        std::string l = "effect";
        if (e.Flags != 0) l += " Flags=" + effect_flags(e.Flags);
        // This is the order of the groups in Params, four words each, and it differs from the
        // order of the flag names in effect_flags(): Fading is last here, at Params[16] to
        // Params[19].
        static const char* const groups[] = {"TexMove", "TopMove", "BotMove", "HMove", "Fading"};
        for (int g = 0; g < 5; g++) {
            const int16_t* p = e.Params + 4 * g;
            // A group is left out only when all four of its words are zero, whatever the flags
            // say, so parameters of an effect that is switched off are still written.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) continue;
            l += std::string(" ") + groups[g] + "=" + std::to_string(p[0]) + "," +
                 std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
        }
        line(&out, l, i);
    }
    if (!zone.Floors.empty()) out += "\n";
    for (size_t i = 0; i < zone.Floors.size(); i++) {
        const ZoneFloor& f = zone.Floors[i];
        line(&out,
             "floor Flags=" + floor_flags(f.Flags) + " Height=" + std::to_string(f.Height) +
                 " Texture=" + ref(f.Texture, textures, &tex_names) +
                 " Effect=" + ref(f.Effect, 0, nullptr),
             i);
    }
    if (!zone.Walls.empty()) out += "\n";
    for (size_t i = 0; i < zone.Walls.size(); i++) {
        const ZoneWall& w = zone.Walls[i];
        std::string l =
            "wall Flags=" + wall_flags(w.Flags) + " Point1=" + ref(w.Point1, 0, nullptr) +
            " Point2=" + ref(w.Point2, 0, nullptr) + " Top=" + std::to_string(w.Top) +
            " Bot=" + std::to_string(w.Bot) + " Texture=" + ref(w.Texture, textures, &tex_names) +
            " Effect=" + ref(w.Effect, 0, nullptr) + " TopFloor=" + ref(w.TopFloor, 0, nullptr) +
            " BotFloor=" + ref(w.BotFloor, 0, nullptr);
        int32_t computed;
        // The length is worked out from the two points and written only when the stored one
        // differs. The index tests must come first since they guard the lookups in Points, and
        // computed is read only after wall_length() has succeeded. A wall with a bad point
        // reference therefore always shows its stored Length.
        bool same = w.Point1 >= 0 && w.Point1 < points && w.Point2 >= 0 && w.Point2 < points &&
                    wall_length(zone.Points[size_t(w.Point1)].X, zone.Points[size_t(w.Point1)].Y,
                                zone.Points[size_t(w.Point2)].X, zone.Points[size_t(w.Point2)].Y,
                                &computed) &&
                    computed == w.Length;
        if (!same) l += " Length=" + fixed_text(w.Length);
        line(&out, l, i);
    }
    if (!zone.Objects.empty()) out += "\n";
    for (size_t i = 0; i < zone.Objects.size(); i++) {
        const ZoneObject& o = zone.Objects[i];
        std::string l = "object";
        // Spare is written only when it is not zero, so a line without it stands for 0.
        if (o.Spare != 0) l += " Spare=" + std::to_string(o.Spare);
        l += " Point=" + ref(o.Point, 0, nullptr) + " Height=" + std::to_string(o.Height) +
             " Angle=" + std::to_string(o.Angle) +
             " Texture=" + ref(o.Texture, textures, &tex_names);
        line(&out, l, i);
    }
    return out;
}
