#include "convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "dosname.h"
#include "kelgif.h"
#include "palette.h"
#include "pngfile.h"
#include "texture.h"

std::string picture_message(const SourcePicture& picture, const std::string& name,
                            const std::string& reason) {
    // As printf's %s gives them: each up to a zero byte that a list's name may hold.
    return std::string("Cannot use ") + picture.Kind + " file " + name.c_str() + ": " +
           reason.c_str() + "!\n";
}

void report_picture(const SourcePicture& picture, const std::string& name,
                    const std::string& reason) {
    std::fputs(picture_message(picture, name, reason).c_str(), stdout);
}

static std::string size_text(int columns, int rows) {
    return std::to_string(columns) + " x " + std::to_string(rows);
}

// The header's Width and Height are signed 16-bit numbers.
static bool sides_fit(const SourcePicture& picture, std::string* reason) {
    if (picture.Columns <= INT16_MAX && picture.Rows <= INT16_MAX) return true;
    *reason = size_text(picture.Columns, picture.Rows) + " has a side of more than " +
              std::to_string(INT16_MAX) + " pixels";
    return false;
}

static int take_png(const uint8_t* data, size_t size, size_t max_pixels, uint8_t* src,
                    SourcePicture* picture, std::string* reason) {
    picture->Kind = "PNG";
    PngImage image;
    bool ok = png_decode(data, size, max_pixels, INT16_MAX, &image, reason);
    picture->Columns = image.Width;
    picture->Rows = image.Height;
    if (!ok) {
        if (*reason == "too large") {
            size_t pixels = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
            if (pixels > max_pixels)
                *reason = size_text(image.Width, image.Height) + " is more than " +
                          std::to_string(max_pixels) + " pixels";
            else
                sides_fit(*picture, reason);
        }
        return 0;
    }
    if (image.Width == 0 || image.Height == 0) {
        *reason = "picture is empty";
        return 0;
    }
    std::memcpy(picture->Colours, image.Colours, 768);
    for (int i = 0; i < 768; ++i) picture->Palette[i] = static_cast<uint8_t>(image.Colours[i] >> 2);
    picture->TrueColour = !image.Indexed;
    if (image.Indexed) {
        // Entry 0 and every entry more than half see-through become index 0.
        for (int i = 0; i < 256; ++i) picture->SeeThrough[i] = i == 0 || image.Alpha[i] < 128;
        std::memcpy(src, image.Pixels.data(), image.Pixels.size());
    } else {
        picture->Rgba = std::move(image.Pixels);
    }
    return 1;
}

static void reset(SourcePicture* picture) {
    picture->Columns = picture->Rows = 0;
    picture->Kind = "GIF";
    picture->TrueColour = false;
    picture->Rgba.clear();
    std::memset(picture->SeeThrough, 0, sizeof(picture->SeeThrough));
    picture->SeeThrough[0] = true;
}

static void take_gif_transparency(SourcePicture* picture) {
    std::memcpy(picture->Colours, KelGifColours, 768);
    if (KelGifTransparent >= 0) picture->SeeThrough[KelGifTransparent] = true;
}

int decode_picture_memory(const uint8_t* data, size_t size, size_t max_pixels, uint8_t* src,
                          SourcePicture* picture, std::string* reason) {
    reset(picture);
    if (png_signature(data, size)) return take_png(data, size, max_pixels, src, picture, reason);
    if (kel_gif_memory(data, size, src, max_pixels, picture->Palette, &picture->Columns,
                       &picture->Rows)) {
        take_gif_transparency(picture);
        return sides_fit(*picture, reason) ? 1 : 0;
    }
    *reason = kel_gif_reason(KelGifError);
    if (KelGifError == KELGIF_TOO_LARGE)
        *reason = size_text(picture->Columns, picture->Rows) + " is more than " +
                  std::to_string(max_pixels) + " pixels";
    return 0;
}

// The whole file, or false when it cannot be read.
static bool read_whole(FILE* file, std::vector<uint8_t>* bytes) {
    uint8_t buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + got);
    return !std::ferror(file);
}

bool picture_is_png(const std::string& name) {
    FILE* file = std::fopen(dos_find(name).c_str(), "rb");
    if (!file) return false;
    uint8_t head[8];
    size_t got = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    return png_signature(head, got);
}

int decode_picture(const std::string& name, uint8_t* src, SourcePicture* picture) {
    return decode_picture_at(dos_find(name), name, src, picture);
}

static int decode_picture_opened(const std::string& path, FILE* file, const std::string& name,
                                 uint8_t* src, SourcePicture* picture, std::string* message);

int decode_picture_at(const std::string& path, const std::string& name, uint8_t* src,
                      SourcePicture* picture) {
    std::string message;
    if (decode_picture_quiet(path, name, src, picture, &message)) return 1;
    std::fputs(message.c_str(), stdout);
    return 0;
}

int decode_picture_quiet(const std::string& path, const std::string& name, uint8_t* src,
                         SourcePicture* picture, std::string* message) {
    return decode_picture_opened(path, std::fopen(path.c_str(), "rb"), name, src, picture, message);
}

int decode_listed_picture(const std::string& name, std::string* path, uint8_t* src,
                          SourcePicture* picture, std::string* message) {
    // The name as it stands is what dos_find gives whenever it can be opened; only when
    // it cannot is another case of it looked for.
    *path = name;
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
        *path = dos_find(name);
        if (*path != name) file = std::fopen(path->c_str(), "rb");
    }
    return decode_picture_opened(*path, file, name, src, picture, message);
}

// decode_picture_quiet of the file at path, opened (or null when it cannot be).
static int decode_picture_opened(const std::string& path, FILE* file, const std::string& name,
                                 uint8_t* src, SourcePicture* picture, std::string* message) {
    reset(picture);
    std::string reason;
    auto failure = [&](const std::string& why) {
        *message = picture_message(*picture, name, why);
        return 0;
    };

    // A PNG is told by its signature; everything else goes to the GIF decoder. The
    // file's first piece is read in one go, which holds the whole of most pictures.
    int decoded = 0;
    if (file) {
        std::setvbuf(file, nullptr, _IONBF, 0);
        static thread_local std::unique_ptr<uint8_t[]> buffer;
        if (!buffer) buffer.reset(new uint8_t[KELGIF_BUFFER_SIZE]);
        ssize_t got;
        do got = read(fileno(file), buffer.get(), KELGIF_BUFFER_SIZE);
        while (got < 0 && errno == EINTR);
        size_t filled = got > 0 ? static_cast<size_t>(got) : 0;
        if (png_signature(buffer.get(), filled)) {
            std::vector<uint8_t> bytes(buffer.get(), buffer.get() + filled);
            picture->Kind = "PNG";
            if (!read_whole(file, &bytes)) {
                std::fclose(file);
                return failure("cannot be read");
            }
            std::fclose(file);
            if (take_png(bytes.data(), bytes.size(), PICTURE_BYTES, src, picture, &reason))
                return 1;
            return failure(reason);
        }
        decoded = kel_gif_buffered(file, buffer.get(), filled, src, PICTURE_BYTES, picture->Palette,
                                   &picture->Columns, &picture->Rows);
        std::fclose(file);
    } else {
        // KelGif finds why the file cannot be opened.
        decoded = KelGif(path.c_str(), src, PICTURE_BYTES, picture->Palette, &picture->Columns,
                         &picture->Rows);
    }
    if (decoded) {
        take_gif_transparency(picture);
        if (sides_fit(*picture, &reason)) return 1;
        return failure(reason);
    }
    int open_error = errno;
    reason = kel_gif_reason(KelGifError);
    if (KelGifError == KELGIF_CANNOT_OPEN) {
        reason = open_error == ENOENT ? "file not found" : "cannot be opened";
    } else if (KelGifError == KELGIF_TOO_LARGE) {
        reason = size_text(picture->Columns, picture->Rows) + " is more than " +
                 std::to_string(PICTURE_BYTES) + " pixels";
    }
    return failure(reason);
}

// An 8-bit component as the nearest of the 64 levels that the display shows.
static inline int six_bits(float value) {
    return static_cast<int>(value * (63.0f / 255.0f) + 0.5f);
}
static inline int six_bits(uint8_t value) {
    return (value * 63 + 127) / 255;
}

// The colour and opacity of pixel i, 8-bit.
struct PixelSource {
    const uint8_t* Src;
    const SourcePicture& Picture;
    bool opaque(size_t i) const {
        if (Picture.TrueColour) return Picture.Rgba[i * 4 + 3] >= 128;
        return !Picture.SeeThrough[Src[i]];
    }
    const uint8_t* colour(size_t i) const {
        if (Picture.TrueColour) return &Picture.Rgba[i * 4];
        return &Picture.Colours[Src[i] * 3];
    }
};

// Serpentine Floyd-Steinberg: even rows left to right, odd rows right to left; the
// difference between a pixel (with the error it received) and its palette colour goes
// 7/16 to the next pixel of the row, 3/16, 5/16 and 1/16 to the three below. The pixels'
// indices go to src.
static void dither_picture(uint8_t* src, const SourcePicture& picture, ColourMatcher* matcher) {
    const int columns = picture.Columns, rows = picture.Rows;
    float shown[256][3]; // what the display shows for each entry, 8-bit scale
    for (int j = 0; j < 256; ++j)
        for (int k = 0; k < 3; ++k)
            shown[j][k] = static_cast<float>(matcher->palette()[j * 3 + k] & 63) * (255.0f / 63.0f);
    // Errors of this row and the next, one pixel of padding at either end.
    std::vector<float> here(static_cast<size_t>(columns + 2) * 3, 0.0f);
    std::vector<float> below(here.size(), 0.0f);
    PixelSource pixels = {src, picture};
    for (int y = 0; y < rows; ++y) {
        const bool backwards = (y & 1) != 0;
        const int step = backwards ? -1 : 1;
        std::fill(below.begin(), below.end(), 0.0f);
        float ahead[3] = {0.0f, 0.0f, 0.0f}; // the next pixel's share, kept at hand
        for (int n = 0; n < columns; ++n) {
            const int x = backwards ? columns - 1 - n : n;
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(columns) + x;
            if (!pixels.opaque(i)) {
                src[i] = 0; // the error it would get is dropped
                ahead[0] = ahead[1] = ahead[2] = 0.0f;
                continue;
            }
            const uint8_t* colour = pixels.colour(i);
            const float* e = &here[static_cast<size_t>(x + 1) * 3];
            float want[3];
            for (int k = 0; k < 3; ++k) {
                float v = colour[k] + e[k] + ahead[k];
                want[k] = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
            }
            uint8_t index =
                matcher->nearest(six_bits(want[0]), six_bits(want[1]), six_bits(want[2]));
            src[i] = index;
            float* under_behind = &below[static_cast<size_t>(x + 1 - step) * 3];
            float* under = &below[static_cast<size_t>(x + 1) * 3];
            float* under_ahead = &below[static_cast<size_t>(x + 1 + step) * 3];
            for (int k = 0; k < 3; ++k) {
                float d = want[k] - shown[index][k];
                ahead[k] = d * (7.0f / 16.0f);
                under_behind[k] += d * (3.0f / 16.0f);
                under[k] += d * (5.0f / 16.0f);
                under_ahead[k] = d * (1.0f / 16.0f); // the first share it gets
            }
        }
        here.swap(below);
    }
}

PictureMapper::PictureMapper(const uint8_t palette[768], const MapOptions& options)
    : Options(options), Matcher(palette, options.Metric) {}

void PictureMapper::map(uint8_t* src, const SourcePicture& picture, uint8_t* dest) {
    uint8_t colour_map[256];
    for (int i = 0; i < 256; ++i) colour_map[i] = static_cast<uint8_t>(i);
    const bool plain = Options.Metric == ColourMetric::Rgb && !Options.Dither;
    size_t pixels = static_cast<size_t>(picture.Columns) * static_cast<size_t>(picture.Rows);
    const uint8_t* p = picture.Rgba.data();
    if (Options.Dither) {
        dither_picture(src, picture, &Matcher);
    } else if (picture.TrueColour) {
        // Every pixel by its own colour; the indices go to src, then through the identity.
        for (size_t i = 0; i < pixels; ++i, p += 4)
            src[i] = p[3] < 128 ? 0
                     : plain    ? Matcher.nearest(p[0] >> 2, p[1] >> 2, p[2] >> 2)
                                : Matcher.nearest(six_bits(p[0]), six_bits(p[1]), six_bits(p[2]));
    } else {
        // By RGB the table is of 6-bit colours, by OKLab of 8-bit ones.
        const uint8_t* table = plain ? picture.Palette : picture.Colours;
        if (!HaveTable || std::memcmp(table, Table, sizeof(Table)) != 0) {
            if (plain) {
                Matcher.map_table(table, TableMap);
            } else {
                for (int i = 0; i < 256; ++i) {
                    const uint8_t* c = &table[i * 3];
                    TableMap[i] = Matcher.nearest(six_bits(c[0]), six_bits(c[1]), six_bits(c[2]));
                }
            }
            std::memcpy(Table, table, sizeof(Table));
            HaveTable = true;
        }
        for (int i = 0; i < 256; ++i) colour_map[i] = picture.SeeThrough[i] ? 0 : TableMap[i];
    }
    fill_texture_frame(src, picture.Columns, picture.Rows, colour_map, dest);
}

void map_picture(uint8_t* src, const SourcePicture& picture, const uint8_t palette[768],
                 uint8_t* dest, const MapOptions& options) {
    PictureMapper(palette, options).map(src, picture, dest);
}

void print_usage(const char* line) {
    std::printf("\nUsage:\n");
    std::printf("%s", line);
    std::printf("See TEXTURES.TXT for details.\n");
}

bool parse_tool_options(int argc, char** argv, ToolOptions* options) {
    bool names_only = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (names_only || arg.compare(0, 2, "--") != 0) {
            options->Names.push_back(arg);
            continue;
        }
        std::string name = arg, value;
        size_t equals = arg.find('=');
        bool inline_value = equals != std::string::npos;
        if (inline_value) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        bool takes_value = name == "--match" || name == "--preview";
        if (takes_value && !inline_value) {
            if (i + 1 >= argc) {
                std::printf("Option %s needs a value!\n", name.c_str());
                return false;
            }
            value = argv[++i];
        }
        if (!takes_value && inline_value) {
            std::printf("Option %s takes no value!\n", name.c_str());
            return false;
        }
        if (arg == "--") {
            names_only = true;
        } else if (name == "--dither") {
            options->Map.Dither = true;
        } else if (name == "--help") {
            options->Help = true;
        } else if (name == "--version") {
            options->Version = true;
        } else if (name == "--match") {
            if (value == "rgb") {
                options->Map.Metric = ColourMetric::Rgb;
            } else if (value == "oklab") {
                options->Map.Metric = ColourMetric::OkLab;
            } else {
                std::printf("Unknown colour match \"%s\" (rgb or oklab)!\n", value.c_str());
                return false;
            }
        } else if (name == "--preview") {
            if (value.empty()) {
                std::printf("Option --preview needs a file name!\n");
                return false;
            }
            options->Preview = value;
        } else {
            std::printf("Unknown option %s!\n", name.c_str());
            return false;
        }
    }
    return true;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// ---- paths, as std::filesystem gives them ----------------------------------------------
// Worked out here with the system's calls: the library's path code is most of a tool's
// size and of what the loader relocates at every start (docs/textures.md, "How fast
// flipreel is"). The tests compare these with std::filesystem.

namespace {

// The elements of a path as std::filesystem::path goes through them: "/" for a leading
// separator, the names between separators, and "" for a trailing separator after a name.
std::vector<std::string> path_elements(const std::string& path) {
    std::vector<std::string> elements;
    size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        elements.push_back("/");
        while (i < path.size() && path[i] == '/') ++i;
    }
    while (i < path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        elements.push_back(path.substr(i, end - i));
        i = end;
        if (i < path.size()) {
            while (i < path.size() && path[i] == '/') ++i;
            if (i == path.size()) elements.push_back("");
        }
    }
    return elements;
}

// a / b: b's root replaces a; otherwise one separator between them.
std::string path_join(const std::string& a, const std::string& b) {
    if (!b.empty() && b[0] == '/') return b;
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

// path::lexically_normal: no "." and no "name/..", single separators; "." when nothing
// is left.
std::string lexically_normal(const std::string& path) {
    if (path.empty()) return path;
    std::vector<std::string> elements = path_elements(path);
    const bool rooted = !elements.empty() && elements[0] == "/";
    std::vector<std::string> names;
    bool trailing = false;
    for (size_t i = rooted ? 1 : 0; i < elements.size(); ++i) {
        const std::string& e = elements[i];
        trailing = false;
        if (e.empty() || e == ".") {
            trailing = !names.empty();
        } else if (e == "..") {
            if (!names.empty() && names.back() != "..") {
                names.pop_back();
                trailing = !names.empty();
            } else if (!rooted) {
                names.push_back(e);
            }
        } else {
            names.push_back(e);
        }
    }
    if (!names.empty() && names.back() == "..") trailing = false;
    std::string out = rooted ? "/" : "";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? "/" : "") + names[i];
    if (trailing) out += "/";
    if (out.empty()) out = ".";
    return out;
}

// std::filesystem::weakly_canonical: the longest leading part that exists made canonical
// (links followed, absolute), the rest added and the whole made lexically normal. False
// where the library reports an error.
bool weakly_canonical(const std::string& path, std::string* out) {
    std::vector<std::string> elements = path_elements(path);
    std::string result;
    size_t i = 0;
    for (; i < elements.size(); ++i) {
        std::string next = path_join(result, elements[i]);
        struct stat info;
        if (stat(next.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return false;
            break;
        }
        result = next;
    }
    if (!result.empty()) {
        char* real = realpath(result.c_str(), nullptr);
        if (!real) return false;
        result = real;
        std::free(real);
    }
    for (; i < elements.size(); ++i) result = path_join(result, elements[i]);
    *out = lexically_normal(result);
    return true;
}

// std::filesystem::absolute: the current directory before a relative path.
bool absolute_path(const std::string& path, std::string* out) {
    if (path.empty() || path[0] == '/') {
        *out = path;
        return !path.empty();
    }
    char* here = getcwd(nullptr, 0);
    if (!here) return false;
    *out = path_join(here, path);
    std::free(here);
    return true;
}

} // namespace

std::string path_weakly_canonical(const std::string& path, bool* ok) {
    std::string out;
    *ok = weakly_canonical(path, &out);
    return *ok ? out : std::string();
}

bool same_path(const std::string& a, const std::string& b) {
    if (same_file(a, b)) return true;
    std::string pa, pb;
    return absolute_path(a, &pa) && absolute_path(b, &pb) && weakly_canonical(pa, &pa) &&
           weakly_canonical(pb, &pb) && pa == pb;
}

std::string write_target(const std::string& name) {
    struct stat info;
    if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    std::string real;
    return weakly_canonical(name, &real) ? real : name;
}
