// Checks of the files a zone names: the palette, each texture, and whether a texture's
// size suits the walls, floors, objects and sky that use it.
#include "zone_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Finds the palette and texture files of a zone on disk and adds a Finding for each problem to the
// caller's vector. check_texture_files drives it: the palette is checked first, then texture_uses
// gathers which walls, floors and objects draw each texture, then each texture's header is
// compared with those uses. Palette and textures alike are loaded by read_texture_file, which
// locates them with find_in_dir. Nothing is kept between calls, so findings come out with the
// palette first and the textures in index order.
constexpr long long PALETTE_BYTES = 4864;

// Folds only A to Z, whatever the locale; other bytes stay as they are, so names that differ in
// the case of an accented letter do not match.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string in_quotes(const std::string& s) {
    return "\"" + s + "\"";
}

// An empty directory is shown as ".", the place find_in_dir searches in that case.
std::string dir_text(const std::string& dir) {
    return "directory \"" + (dir.empty() ? std::string(".") : dir) + "\"";
}

// Low byte first, and signed: bytes 40h 01h give 320, while FFh FFh gives -1. A stored size above
// 32767 therefore comes out negative and fails the caller's test for sizes above zero. The caller
// must have read both bytes.
int16_t header_word(const uint8_t* h, int at) {
    return int16_t(uint16_t(h[at] | h[at + 1] << 8));
}

std::string subject(const ZoneNames* names, const Zone& zone, size_t i) {
    std::string s = "texture " + std::to_string(i);
    std::string file = in_quotes(name_text(zone.Textures[i].Name));
    if (names && i < names->Names[KIND_TEXTURE].size() && !names->Names[KIND_TEXTURE][i].empty())
        s += " " + in_quotes(names->Names[KIND_TEXTURE][i]) + " (" + file + ")";
    else
        s += " " + file;
    if (names && i < names->Lines[KIND_TEXTURE].size())
        s = "line " + std::to_string(names->Lines[KIND_TEXTURE][i]) + ": " + s;
    return s;
}

// How the zone uses each texture: the first user of each kind and how many there are.
struct Uses {
    // An index of -1 goes with a count of 0; add_use changes both together.
    int FirstWall = -1, Walls = 0;
    int FirstFloor = -1, Floors = 0;
    int FirstObject = -1, Objects = 0;
    bool Sky = false;
};

// The callers go through their records in ascending order, so the first index kept is the lowest.
void add_use(int* first, int* count, int index) {
    if (*first < 0) *first = index;
    (*count)++;
}

std::vector<Uses> texture_uses(const Zone& zone) {
    std::vector<Uses> uses(zone.Textures.size());
    int textures = int(zone.Textures.size());
    // Texture numbers outside the zone are skipped, which keeps every index into uses in range.
    auto ok = [&](int16_t t) { return t >= 0 && t < textures; };
    // A floor counts as a user of its texture only if some wall with the matching edge flag draws
    // it. The texture of a floor that no wall draws is thus not held to the square shape.
    std::vector<bool> floor_drawn(zone.Floors.size(), false);
    for (size_t i = 0; i < zone.Walls.size(); i++) {
        const ZoneWall& w = zone.Walls[i];
        if ((w.Flags & WALL_VISIBLE) && ok(w.Texture))
            add_use(&uses[size_t(w.Texture)].FirstWall, &uses[size_t(w.Texture)].Walls, int(i));
        if ((w.Flags & WALL_TOPEDGE) && w.TopFloor >= 0 && size_t(w.TopFloor) < zone.Floors.size())
            floor_drawn[size_t(w.TopFloor)] = true;
        if ((w.Flags & WALL_BOTEDGE) && w.BotFloor >= 0 && size_t(w.BotFloor) < zone.Floors.size())
            floor_drawn[size_t(w.BotFloor)] = true;
    }
    for (size_t i = 0; i < zone.Floors.size(); i++)
        if (floor_drawn[i] && ok(zone.Floors[i].Texture))
            add_use(&uses[size_t(zone.Floors[i].Texture)].FirstFloor,
                    &uses[size_t(zone.Floors[i].Texture)].Floors, int(i));
    for (size_t i = 0; i < zone.Objects.size(); i++)
        if (ok(zone.Objects[i].Texture))
            add_use(&uses[size_t(zone.Objects[i].Texture)].FirstObject,
                    &uses[size_t(zone.Objects[i].Texture)].Objects, int(i));
    // The sky takes the last texture of the zone. The test is needed because back() on an empty
    // vector is undefined.
    if (!uses.empty()) uses.back().Sky = true;
    return uses;
}

// For a first index of 3 and a count of 5 this gives "wall 3 and 4 more".
std::string users(const char* kind, int first, int count) {
    std::string s = std::string(kind) + " " + std::to_string(first);
    if (count > 1) s += " and " + std::to_string(count - 1) + " more";
    return s;
}

// Reports one problem at most: each test either ends the function or belongs to a single else-if
// chain.
void check_palette(const Zone& zone, const ZoneNames* names, const std::string& dir,
                   std::vector<Finding>* out) {
    const std::string player = names && names->PlayerLine > 0
                                   ? "line " + std::to_string(names->PlayerLine) + ": player"
                                   : "player";
    // The palette belongs to the player record, not to a numbered one, hence the index -1.
    auto report = [&](const std::string& text) {
        out->push_back({player, text, FINDING_PLAYER, -1});
    };
    if (!name_terminated(zone.PaletteName)) {
        report("PaletteName has no terminating zero in its 16 bytes; the editor cuts it to 15 "
               "characters");
        return;
    }
    std::string name = name_text(zone.PaletteName);
    if (name.empty()) {
        report("PaletteName is empty; the engine stops with \"Cannot open PAL file!\"");
        return;
    }
    // The texture reader serves here only for its lookup, open error and size; the header bytes it
    // also reads are ignored.
    TextureFile f = read_texture_file(dir, name);
    // OpenError has to be tested before Found, because a file that exists but cannot be opened
    // leaves Found false too and would be reported as absent.
    if (f.OpenError != 0)
        report("the palette file " + in_quotes(name) + " in " + dir_text(dir) +
               " cannot be read (" + std::strerror(f.OpenError) +
               "); the engine stops with \"Cannot open PAL file!\"");
    else if (!f.Found)
        report("the palette file " + in_quotes(name) + " is not in " + dir_text(dir) +
               "; the engine stops with \"Cannot open PAL file!\"");
    else if (f.Size < PALETTE_BYTES)
        report("the palette file " + in_quotes(name) + " is " + std::to_string(f.Size) +
               " bytes, short of the 4,864 of a palette with its 16 shade tables; the engine "
               "leaves the rest black");
}

} // namespace

// Tries the name as written, then any entry that differs only in the case of its letters. Returns
// an empty string when nothing fits, which read_texture_file takes as not found.
std::string find_in_dir(const std::string& dir, const std::string& name) {
    if (name.empty()) return "";
    fs::path base = dir.empty() ? fs::path(".") : fs::path(dir);
    std::error_code ec;
    fs::path exact = base / name;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    // The scan below compares single file names, so a name with a slash could never match one.
    if (name.find('/') != std::string::npos) return "";
    std::string wanted = lower(name);
    // The error_code forms make a missing or unreadable directory end the loop instead of
    // throwing. If several entries differ only in case, the first one listed wins, and that order
    // is unspecified.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) != wanted) continue;
        if (fs::is_regular_file(it->path(), ec)) return it->path().string();
    }
    return "";
}

// Three outcomes: no such file leaves Found false and OpenError 0; a failed open sets OpenError
// and leaves Found false; otherwise Found is true and the header and size are filled in.
TextureFile read_texture_file(const std::string& dir, const std::string& name) {
    TextureFile t;
    std::memset(&t, 0, sizeof t);
    std::string path = find_in_dir(dir, name);
    if (path.empty()) return t;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Callers recognise a failed open by a nonzero OpenError, so EIO stands in when errno
        // holds 0.
        t.OpenError = errno != 0 ? errno : EIO;
        return t;
    }
    t.Found = true;
    t.HeaderBytes = int(std::fread(t.Header, 1, sizeof t.Header, f));
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    // If the size cannot be obtained, the number of bytes just read is used.
    t.Size = ec ? t.HeaderBytes : (long long)size;
    std::fclose(f);
    return t;
}

void check_texture_files(const Zone& zone, const ZoneNames* names, const std::string& dir,
                         std::vector<Finding>* out) {
    check_palette(zone, names, dir, out);
    std::vector<Uses> uses = texture_uses(zone);
    for (size_t i = 0; i < zone.Textures.size(); i++) {
        auto report = [&](const std::string& text) {
            out->push_back({subject(names, zone, i), text, KIND_TEXTURE, int(i)});
        };
        const uint8_t* name = zone.Textures[i].Name;
        if (!name_terminated(name)) {
            report("its Name has no terminating zero in its 16 bytes; the editor cuts it to 15 "
                   "characters");
            // Each continue leaves out checks that the problem just reported would make
            // meaningless.
            continue;
        }
        std::string file = name_text(name);
        if (file.empty()) {
            report("its Name is empty; the engine stops with \"Cannot open TEX file\"");
            continue;
        }
        TextureFile t = read_texture_file(dir, file);
        if (t.OpenError != 0) {
            report("the file in " + dir_text(dir) + " cannot be read (" +
                   std::strerror(t.OpenError) +
                   "); the engine stops with \"Cannot open TEX file\" and the editor shows the "
                   "texture as not found");
            continue;
        }
        if (!t.Found) {
            report("the file is not in " + dir_text(dir) +
                   "; the engine stops with \"Cannot open TEX file\" and the editor shows the "
                   "texture as not found");
            continue;
        }
        if (t.HeaderBytes < 64) {
            report("the file is " + std::to_string(t.Size) +
                   " bytes, shorter than the 64-byte texture header");
            // Four bytes are enough to test the signature, so a 10-byte text file gets two
            // findings and a 2-byte one only the first.
            if (t.HeaderBytes < 4) continue;
        }
        // Comparing four bytes includes the literal's terminating zero.
        if (std::memcmp(t.Header, "TX3", 4) != 0) {
            report("the file is not a texture (it does not begin with \"TX3\" and a zero byte); "
                   "the engine stops with \"" +
                   file + " is not a TEX file!\"");
            continue;
        }
        // The short file was reported above; the fields read from here on need the whole header.
        if (t.HeaderBytes < 64) continue;
        int width = header_word(t.Header, 4), height = header_word(t.Header, 6);
        // A frame count of 0 is taken as one frame.
        int width2 = t.Header[8], frames = t.Header[10] == 0 ? 1 : t.Header[10];
        if (width <= 0 || height <= 0) {
            report("its header gives Width " + std::to_string(width) + " and Height " +
                   std::to_string(height) + "; the engine refuses it with \"" + file +
                   " is not a TEX file!\"");
            continue;
        }
        // The cast comes first so that the product is computed in 64 bits; 32767 x 32767 x 255
        // would overflow an int.
        long long pixels = (long long)width * height * frames;
        // A 64 x 64 texture of 2 frames needs 8192 bytes after its header, so a file of 8256 bytes
        // just passes. The checks on use below still run after this finding.
        if (t.Size - 64 < pixels)
            report("its header announces " + std::to_string(frames) + " frame" +
                   (frames == 1 ? "" : "s") + " of " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels (" + std::to_string(pixels) +
                   " bytes) but the file holds " + std::to_string(t.Size - 64) +
                   "; the engine draws the missing pixels with colour 0");

        const Uses& u = uses[i];
        std::string exponent = "2 to the power of its Width2 (" + std::to_string(width2) + ")";
        // Width 64 with Width2 6 passes, since 1 << 6 is 64. The limit of 8 is tested first, so
        // the shift stays small.
        bool power = width2 <= 8 && width == (1 << width2);
        // One chain, so one finding at most: a texture used on walls and as the sky is reported
        // for the walls alone.
        if (width2 > 8 && (u.Walls || u.Floors || u.Sky))
            report("its Width2 is " + std::to_string(width2) + " (Width " + std::to_string(width) +
                   "): walls, floors, ceilings and the sky need a Width of at most 256");
        else if (!power && u.Walls)
            report("it is used on " + users("wall", u.FirstWall, u.Walls) + " but its Width (" +
                   std::to_string(width) + ") is not " + exponent +
                   ": walls take texel rows modulo 2^Width2, so the picture is cut or runs into "
                   "the next column");
        else if (!power && u.Sky)
            report("it is the zone's last texture and so the sky's, but its Width (" +
                   std::to_string(width) + ") is not " + exponent +
                   ": the sky takes texel rows modulo 2^Width2");
        // Separate from the chain above because floors ask for more: 64 x 32 with Width2 6 suits
        // walls but not floors. A Width2 above 8 is left out, having been reported already.
        if (u.Floors && width2 <= 8 && (width != height || !power))
            report("it is the texture of " + users("floor", u.FirstFloor, u.Floors) +
                   ", which walls draw as a floor or ceiling, but it is " + std::to_string(width) +
                   " x " + std::to_string(height) +
                   ": floors and ceilings need a square texture whose side is 2^Width2 (" +
                   std::to_string(1 << width2) + ")");
        // Objects need only enough room: Width 48 fits Width2 6 (64) but not 5 (32). Width is at
        // most 32767, below 1 << 15, so a larger Width2 is never too small, and the limit keeps
        // the shift within an int.
        if (u.Objects && width2 <= 15 && (1 << width2) < width)
            report("it is the picture of " + users("object", u.FirstObject, u.Objects) +
                   " but its Width2 (" + std::to_string(width2) + ") is too small for its Width (" +
                   std::to_string(width) + "): the picture's rows repeat");
    }
}
