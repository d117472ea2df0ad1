// zonemap: draws a zone's map as a PNG, from the zone file and its source.
//
//   zonemap ZONE.ZON SOURCE.zsrc MAP.png
//
// Rooms (the "# room NAME floor=FLOOR x,y ..." lines of the source) are filled in the
// colour of their floor's texture; walls are drawn by kind, objects as dots, and the
// player's start as an arrow facing east. Half a pixel per world unit, north up.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zone.h"
#include "zone_read.h"

namespace {

// Reads a zone and its source text, paints the zone into one pixel buffer and writes that buffer
// out as a PNG. The drawing helpers share the picture size, the map origin and the buffer, so main
// must set these from the extent of the zone's points before it converts or plots a coordinate.
// Painting order decides what stays visible: rooms first, then walls in two passes, then objects,
// then the start marker, each covering what lies under it.
struct Colour {
    uint8_t R, G, B;
};

struct RoomShape {
    // The name after "floor=" in the source; empty when that word is missing, and then the room
    // gets the default colour.
    std::string Floor;
    // In map units, in order round the outline; main keeps only rooms with three or more.
    std::vector<std::pair<double, double>> Corners;
};

constexpr double SCALE = 0.5;
constexpr int MARGIN = 24;

int Width = 0, Height = 0;
// The map position that lands exactly MARGIN pixels from the left and top edges.
double MinX = 0, MaxY = 0;
// Row by row from the top, Width pixels to a row without gaps, which write_png relies on.
std::vector<Colour> Image;

// The one place where pixels are clipped. The other helpers pass positions off the picture freely,
// so writing to Image without this test could go out of bounds.
void plot(int x, int y, Colour c) {
    if (x >= 0 && y >= 0 && x < Width && y < Height) Image[static_cast<size_t>(y) * Width + x] = c;
}

double to_x(double map_x) {
    return MARGIN + (map_x - MinX) * SCALE;
}
// Map y grows to the north and picture y downwards, hence the subtraction: with MaxY 1000, map y
// 1000 gives row 24 and map y 800 gives row 124.
double to_y(double map_y) {
    return MARGIN + (MaxY - map_y) * SCALE;
}

// A line `thick` pixels wide; with dash > 0, drawn dash pixels on, dash off.
void line(double x1, double y1, double x2, double y2, Colour c, int thick, int dash = 0) {
    double length = std::hypot(x2 - x1, y2 - y1);
    // Two samples per pixel of length leave no gaps in the line. The minimum of one step keeps the
    // division below valid when both ends coincide.
    int steps = std::max(1, static_cast<int>(length * 2));
    for (int i = 0; i <= steps; ++i) {
        double t = double(i) / steps;
        double x = x1 + (x2 - x1) * t, y = y1 + (y2 - y1) * t;
        // Dashes keep to the picture's grid, so a wall drawn both ways stays dashed.
        if (dash > 0 && static_cast<int>((x + y) / dash) % 2 == 1) continue;
        // The square is centred on the sample: thick 3 covers offsets -1 to 1, thick 2 covers -1
        // and 0.
        for (int dy = 0; dy < thick; ++dy)
            for (int dx = 0; dx < thick; ++dx)
                plot(static_cast<int>(x) + dx - thick / 2, static_cast<int>(y) + dy - thick / 2, c);
    }
}

void disc(double cx, double cy, double r, Colour c) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
        for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
            if (std::hypot(x - cx, y - cy) <= r) plot(x, y, c);
}

// Tests every pixel centre against every edge and paints those that lie on the same side of all of
// them. Corners may run either way round, but the outline must be convex: an inward corner would
// cut off pixels that belong to the room.
void fill_convex(const RoomShape& room, Colour c) {
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int sign = 0;
            bool inside = true;
            const size_t n = room.Corners.size();
            for (size_t i = 0; i < n && inside; ++i) {
                auto [ax, ay] = room.Corners[i];
                // The remainder joins the last corner to the first and so closes the outline.
                auto [bx, by] = room.Corners[(i + 1) % n];
                ax = to_x(ax), ay = to_y(ay), bx = to_x(bx), by = to_y(by);
                // The cross product's sign tells the side of the edge. For an edge from (0,0) to
                // (10,0) and pixel (2,3) it is 10 * 3.5 - 0 * 2.5 = 35, so positive.
                double side = (bx - ax) * (y + 0.5 - ay) - (by - ay) * (x + 0.5 - ax);
                int s = side > 0 ? 1 : side < 0 ? -1 : 0;
                // A centre exactly on the edge's line counts for neither side and must not rule
                // the pixel out.
                if (s == 0) continue;
                if (sign == 0) sign = s;
                inside = s == sign;
            }
            if (inside) plot(x, y, c);
        }
}

std::string name_of(const uint8_t* name) {
    // The length is bounded because a name that fills all 16 bytes has no terminating zero.
    return std::string(reinterpret_cast<const char*>(name),
                       strnlen(reinterpret_cast<const char*>(name), 16));
}

// The match is exact, including case; an empty or unlisted name gets the last colour.
Colour floor_colour(const std::string& texture) {
    if (texture == "TILES.TEX") return {214, 170, 130};
    if (texture == "WOOD.TEX") return {150, 104, 62};
    if (texture == "METAL.TEX") return {130, 146, 166};
    if (texture == "GRASS.TEX") return {96, 160, 70};
    if (texture == "WATER.TEX") return {70, 120, 210};
    return {170, 168, 160};
}

Colour object_colour(const std::string& texture) {
    if (texture == "PILLAR.TEX") return {250, 250, 244};
    if (texture == "LAMP.TEX") return {255, 210, 60};
    if (texture == "PLANT.TEX") return {30, 110, 30};
    return {0, 0, 0};
}

bool write_png(const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in a later call by jumping back here, so the structures and the file
    // are released at this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, Width, Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < Height; ++y)
        png_write_row(png,
                      reinterpret_cast<png_const_bytep>(&Image[static_cast<size_t>(y) * Width]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing writes out what is still buffered, so a disk that fills up at the last moment is
    // reported as a failure too.
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    // write_png hands rows of Colour to libpng as plain RGB bytes, so the struct may have no
    // padding.
    static_assert(sizeof(Colour) == 3);
    if (argc != 4) {
        std::fprintf(stderr, "usage: zonemap ZONE.ZON SOURCE.zsrc MAP.png\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    Zone zone;
    std::vector<Finding> notes;
    // A failed open sets only the fail bit, so neither condition holds. Reading through the
    // iterators leaves the stream's state alone.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "zonemap: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!read_zone(bytes.data(), bytes.size(), &zone, &notes)) {
        std::fprintf(stderr, "zonemap: %s is not a zone file\n", argv[1]);
        return 1;
    }

    // Floors by name from the source, and the rooms.
    std::ifstream source(argv[2]);
    if (!source) {
        std::fprintf(stderr, "zonemap: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<std::string> floor_names;
    std::vector<RoomShape> rooms;
    for (std::string text; std::getline(source, text);) {
        std::istringstream words(text);
        std::string first, second;
        words >> first >> second;
        // The position in this list is taken as the floor's index in the zone, so every floor line
        // counts, in order.
        if (first == "floor") floor_names.push_back(second);
        // Room lines need a space after the "#", since the two are compared as separate words.
        if (first != "#" || second != "room") continue;
        RoomShape room;
        std::string name, floor, corner;
        words >> name >> floor;
        // From "# room HALL floor=OAK 0,0 400,0 400,300" this keeps "OAK", and the loop below adds
        // three corners.
        if (floor.rfind("floor=", 0) == 0) room.Floor = floor.substr(6);
        while (words >> corner) {
            double x, y;
            if (std::sscanf(corner.c_str(), "%lf,%lf", &x, &y) == 2) room.Corners.push_back({x, y});
        }
        if (room.Corners.size() >= 3) rooms.push_back(room);
    }

    // Without points the extent would keep its starting values and the picture size would come out
    // negative.
    if (zone.Points.empty()) {
        std::fprintf(stderr, "zonemap: %s has no points\n", argv[1]);
        return 1;
    }
    double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
    for (const ZonePoint& p : zone.Points) {
        min_x = std::min(min_x, double(p.X)), max_x = std::max(max_x, double(p.X));
        min_y = std::min(min_y, double(p.Y)), max_y = std::max(max_y, double(p.Y));
    }
    MinX = min_x;
    MaxY = max_y;
    // Points from x 0 to 1000 give 500 + 48 = 548 pixels.
    Width = static_cast<int>((max_x - min_x) * SCALE) + 2 * MARGIN;
    Height = static_cast<int>((max_y - min_y) * SCALE) + 2 * MARGIN;
    Image.assign(static_cast<size_t>(Width) * Height, Colour{40, 40, 46});

    for (const RoomShape& room : rooms) {
        std::string texture;
        // Both lengths are checked because the names come from the source and the floors from the
        // zone, and the two may disagree. When a name occurs twice, the last one with a valid
        // texture wins.
        for (size_t i = 0; i < floor_names.size() && i < zone.Floors.size(); ++i) {
            const int16_t t = zone.Floors[i].Texture;
            if (floor_names[i] == room.Floor && t >= 0 && t < int(zone.Textures.size()))
                texture = name_of(zone.Textures[static_cast<size_t>(t)].Name);
        }
        fill_convex(room, floor_colour(texture));
    }

    // Does not check the index; callers must do so first.
    auto point = [&](int16_t i) {
        const ZonePoint& p = zone.Points[static_cast<size_t>(i)];
        return std::pair<double, double>{to_x(p.X), to_y(p.Y)};
    };
    // Openings and edges first, so that solid walls lie on top of them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ZoneWall& w : zone.Walls) {
            if (w.Point1 < 0 || w.Point2 < 0 || w.Point1 >= int(zone.Points.size()) ||
                w.Point2 >= int(zone.Points.size()))
                continue;
            auto [x1, y1] = point(w.Point1);
            auto [x2, y2] = point(w.Point2);
            const bool visible = (w.Flags & WALL_VISIBLE) != 0;
            // Pass 0 draws the walls without WALL_VISIBLE, pass 1 the visible ones.
            if ((pass == 0) == visible) continue;
            uint32_t effect = 0;
            if (w.Effect >= 0 && w.Effect < int(zone.Effects.size()))
                effect = zone.Effects[static_cast<size_t>(w.Effect)].Flags;
            // The order of the tests is a priority: a masked wall whose effect also has
            // EFFECT_BOTMOVE is drawn as masked.
            if (!visible) {
                line(x1, y1, x2, y2, {235, 235, 235}, 1, 4);
            } else if (w.Flags & WALL_MASKED) {
                line(x1, y1, x2, y2, {255, 140, 0}, 3, 2);
            } else if (effect & EFFECT_BOTMOVE) {
                line(x1, y1, x2, y2, {220, 30, 30}, 3);
            } else if (!(w.Flags & WALL_BOTEDGE)) {
                line(x1, y1, x2, y2, {20, 16, 14}, 3, 3); // a lintel: a wall overhead only
            } else if (effect & EFFECT_TOPMOVE) {
                line(x1, y1, x2, y2, {90, 200, 255}, 3);
            } else if (effect & EFFECT_TEXMOVE) {
                line(x1, y1, x2, y2, {40, 80, 230}, 3); // falling water
            } else if (w.Flags & (WALL_TOPEDGE | WALL_SKYWALL)) {
                line(x1, y1, x2, y2,
                     (w.Flags & WALL_SKYWALL) ? Colour{60, 70, 110} : Colour{20, 16, 14}, 3);
            } else {
                line(x1, y1, x2, y2, {150, 150, 150}, 2); // a low wall or a step
            }
        }
    }
    for (const ZoneObject& o : zone.Objects) {
        if (o.Point < 0 || o.Point >= int(zone.Points.size())) continue;
        std::string texture;
        if (o.Texture >= 0 && o.Texture < int(zone.Textures.size()))
            texture = name_of(zone.Textures[static_cast<size_t>(o.Texture)].Name);
        auto [x, y] = point(o.Point);
        // The larger black disc leaves a dark rim round the coloured one, so pale objects stand
        // out from the floor.
        disc(x, y, 4.5, {0, 0, 0});
        disc(x, y, 3.5, object_colour(texture));
    }
    // The start, facing east.
    const double sx = to_x(zone.X), sy = to_y(zone.Y);
    // Fifteen lines run from a vertical edge, sy - 7 to sy + 7, to one tip at sx + 10 and together
    // fill the triangle.
    for (int k = 0; k <= 14; ++k) line(sx - 8, sy - 7 + k, sx + 10, sy, {230, 0, 0}, 1);
    if (!write_png(argv[3])) {
        std::fprintf(stderr, "zonemap: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
