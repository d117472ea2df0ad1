// Rings of walls turned inside out: closed rings whose walls all face away from the
// region they enclose, with nothing on their outside that faces back.
//
// A wall shows its face on the right of the way from its Point1 to its Point2 (X east,
// Y north), and the engine draws a floor or ceiling only through the walls it sees. A
// room's walls therefore run clockwise round it. A ring that runs counter-clockwise
// faces outward: that is right for a pillar standing in a room (or a block of solid
// between rooms), whose walls are seen from the room around it, and wrong for a room,
// whose walls then face the empty map outside.
#include "zone_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

struct Edge {
    int Wall;
    int From, To; // places (points at the same position are one place)
    double X1, Y1, X2, Y2;
};

std::vector<Edge> Edges;
std::vector<std::vector<int>> Leaving; // edges by the place they start from

void collect_edges(const Zone& zone) {
    Edges.clear();
    Leaving.clear();
    std::map<std::pair<int, int>, int> places;
    auto place = [&](const ZonePoint& p) {
        auto it = places.emplace(std::make_pair(int(p.X), int(p.Y)), int(places.size())).first;
        if (size_t(it->second) >= Leaving.size()) Leaving.resize(size_t(it->second) + 1);
        return it->second;
    };
    const int points = int(zone.Points.size());
    for (size_t i = 0; i < zone.Walls.size(); i++) {
        const ZoneWall& w = zone.Walls[i];
        if (w.Point1 < 0 || w.Point1 >= points || w.Point2 < 0 || w.Point2 >= points) continue;
        const ZonePoint& a = zone.Points[size_t(w.Point1)];
        const ZonePoint& b = zone.Points[size_t(w.Point2)];
        if (a.X == b.X && a.Y == b.Y) continue;
        Edge e = {int(i), place(a), place(b), double(a.X), double(a.Y), double(b.X), double(b.Y)};
        Leaving[size_t(e.From)].push_back(int(Edges.size()));
        Edges.push_back(e);
    }
}

// The edge that follows e when walking round the region on the left of e: of the walls
// that leave e's end, the one turning most to the left. Going straight back comes last;
// of walls in the same direction, the first in the zone. -1 when no wall leaves there.
int next_edge(int e) {
    const Edge& in = Edges[size_t(e)];
    const double dx = in.X2 - in.X1, dy = in.Y2 - in.Y1;
    int best = -1;
    double best_turn = 0;
    for (int c : Leaving[size_t(in.To)]) {
        const Edge& out = Edges[size_t(c)];
        const double ox = out.X2 - out.X1, oy = out.Y2 - out.Y1;
        const double cross = dx * oy - dy * ox, dot = dx * ox + dy * oy;
        const double turn = cross == 0 && dot < 0 ? -4.0 : std::atan2(cross, dot);
        if (best < 0 || turn > best_turn) best = c, best_turn = turn;
    }
    return best;
}

// Twice the area the ring encloses, positive when it runs counter-clockwise.
double signed_area(const std::vector<int>& ring) {
    double sum = 0;
    for (int e : ring) {
        const Edge& g = Edges[size_t(e)];
        sum += g.X1 * g.Y2 - g.X2 * g.Y1;
    }
    return sum;
}

// Whether a wall of a ring faces the empty map: a ray from a point of it, straight out
// of its face, meets no wall, or meets the first one from behind. A pillar's walls meet
// the walls of the room round it (or of another pillar) from their front.
bool faces_nothing(const Edge& g) {
    const double dx = g.X2 - g.X1, dy = g.Y2 - g.Y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double nx = dy / length, ny = -dx / length; // the face's side: right of the way
    // A point off the middle, so that rays of symmetric rooms miss the corners.
    const double ox = g.X1 + 0.4142 * dx, oy = g.Y1 + 0.4142 * dy;
    double nearest = 0;
    bool hit = false, front = false;
    for (const Edge& w : Edges) {
        if (&w == &g) continue;
        const double wx = w.X2 - w.X1, wy = w.Y2 - w.Y1;
        const double denom = nx * wy - ny * wx;
        if (std::fabs(denom) < 1e-12) continue; // along the ray
        const double cx = w.X1 - ox, cy = w.Y1 - oy;
        const double t = (cx * wy - cy * wx) / denom;
        const double u = (cx * ny - cy * nx) / denom;
        if (t <= 1e-6 || u < 0 || u > 1) continue;
        const bool faces_origin = wx * (oy - w.Y1) - wy * (ox - w.X1) < 0;
        if (!hit || t < nearest - 1e-9) {
            nearest = t;
            front = faces_origin;
        } else if (t <= nearest + 1e-9) {
            front = front || faces_origin;
        }
        hit = true;
    }
    return !hit || !front;
}

} // namespace

std::vector<WallRing> outward_rings(const Zone& zone) {
    collect_edges(zone);
    std::vector<int> next(Edges.size()), state(Edges.size(), 0); // 1 on the walk, 2 done
    for (size_t e = 0; e < Edges.size(); e++) next[e] = next_edge(int(e));
    std::vector<WallRing> rings;
    for (size_t start = 0; start < Edges.size(); start++) {
        std::vector<int> walk;
        int e = int(start);
        while (e >= 0 && state[size_t(e)] == 0) {
            state[size_t(e)] = 1;
            walk.push_back(e);
            e = next[size_t(e)];
        }
        if (e >= 0 && state[size_t(e)] == 1) {
            std::vector<int> ring;
            size_t at = 0;
            while (walk[at] != e) at++;
            ring.assign(walk.begin() + long(at), walk.end());
            bool lonely = false;
            if (signed_area(ring) > 0)
                for (int r : ring) lonely = lonely || faces_nothing(Edges[size_t(r)]);
            if (lonely) {
                // With it, every wall that joins the same two places the same way: the walk
                // cannot tell such walls apart (an opening and the wall above it, or a wall
                // of the room next door laid on this one's edge).
                WallRing found;
                found.Own = -1;
                for (int r : ring) {
                    int along = 0;
                    for (int c : Leaving[size_t(Edges[size_t(r)].From)])
                        if (Edges[size_t(c)].To == Edges[size_t(r)].To) {
                            found.Walls.push_back(Edges[size_t(c)].Wall);
                            along++;
                        }
                    if (along == 1 && (found.Own < 0 || Edges[size_t(r)].Wall < found.Own))
                        found.Own = Edges[size_t(r)].Wall;
                }
                std::sort(found.Walls.begin(), found.Walls.end());
                found.Walls.erase(std::unique(found.Walls.begin(), found.Walls.end()),
                                  found.Walls.end());
                if (found.Own < 0) found.Own = found.Walls[0];
                rings.push_back(found);
            }
        }
        for (int w : walk) state[size_t(w)] = 2;
    }
    std::sort(rings.begin(), rings.end(),
              [](const WallRing& a, const WallRing& b) { return a.Walls < b.Walls; });
    return rings;
}
