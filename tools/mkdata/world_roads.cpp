// SPDX-License-Identifier: GPL-3.0-or-later
// Roads: each net follows the cheapest way over the ground between its waypoints (gentle
// grades, around water, cliffs and the start spot), is smoothed into curves and laid out with
// nodes a little over a cell apart. Lanes and tracks start on a road built before them.
#include <algorithm>
#include <cmath>
#include <queue>

#include "mkdata/texture_names.h"
#include "mkdata/world_generator.h"

namespace worldgen {
namespace {

constexpr float MaxGrade = 0.28f;        // rise per run a road may climb
constexpr float MaxNodeGrade = 0.4f;     // the same between road nodes, after smoothing
constexpr float MaxRoadHeight = 650.0f;  // no roads up into the mountains
constexpr float NodeSpacing = 1.5f;      // grid units between nodes (at most 2 allowed)
constexpr float StartKeepOut = 1.6f;     // grid units

// A waypoint is a place, or the node of an earlier road nearest to a place (a junction).
struct Waypoint {
    Point p;
    int32_t onRoad = -1;
};

struct NetDesign {
    int32_t roadType;
    std::vector<Waypoint> waypoints;
};

bool Passable(const Plan& plan, int32_t z, int32_t x) {
    if (x < 1 || z < 1 || x >= N - 1 || z >= N - 1) return false;
    if (plan.VertexTouchesWater(z, x) || plan.H(z, x) > MaxRoadHeight) return false;
    // Keep a ring of land between the road and any water.
    for (int32_t dz = -1; dz <= 1; ++dz)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (plan.VertexTouchesWater(z + dz, x + dx)) return false;
    return Distance({float(x), float(z)}, StartPoint) > StartKeepOut;
}

// Cheapest vertex path by Dijkstra with a distance-to-goal bound (A*).
std::vector<Point> FindPath(const Plan& plan, int32_t fromZ, int32_t fromX, int32_t toZ, int32_t toX) {
    const int32_t start = fromZ * N + fromX, goal = toZ * N + toX;
    std::vector<float> cost(N * N, 1e30f);
    std::vector<int32_t> previous(N * N, -1);
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const auto estimate = [&](int32_t i) {
        return Distance({float(i % N), float(i / N)}, {float(toX), float(toZ)});
    };
    cost[size_t(start)] = 0;
    open.push({estimate(start), start});
    while (!open.empty()) {
        const auto [priority, at] = open.top();
        open.pop();
        if (at == goal) break;
        if (priority > cost[size_t(at)] + estimate(at) + 1e-3f) continue;
        const int32_t z = at / N, x = at % N;
        for (int32_t dz = -1; dz <= 1; ++dz)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dz == 0) || !Passable(plan, z + dz, x + dx)) continue;
                const float run = (dx != 0 && dz != 0) ? 1.41421356f : 1.0f;
                const float grade = std::fabs(plan.H(z + dz, x + dx) - plan.H(z, x)) / (run * wrp::CellSize);
                if (grade > MaxGrade) continue;
                // A diagonal step crosses its cell: the other two corners must be near level.
                if (dx != 0 && dz != 0 &&
                    std::fabs(plan.H(z + dz, x) - plan.H(z, x + dx)) > MaxGrade * run * wrp::CellSize)
                    continue;
                const float step = run * (1.0f + 30.0f * grade + 0.0015f * plan.H(z + dz, x + dx));
                const int32_t next = (z + dz) * N + x + dx;
                if (cost[size_t(at)] + step < cost[size_t(next)]) {
                    cost[size_t(next)] = cost[size_t(at)] + step;
                    previous[size_t(next)] = at;
                    open.push({cost[size_t(next)] + estimate(next), next});
                }
            }
    }
    std::vector<Point> path;
    if (previous[size_t(goal)] < 0 && goal != start) return path;
    for (int32_t at = goal; at >= 0; at = previous[size_t(at)])
        path.push_back({float(at % N), float(at / N)});
    std::reverse(path.begin(), path.end());
    return path;
}

// Cuts out the detours where a path returns to a vertex it has passed (a spur out to a
// waypoint and back would otherwise turn into a U-turn).
void RemoveLoops(std::vector<Point>& path) {
    std::vector<Point> out;
    for (Point p : path) {
        for (size_t k = 0; k < out.size(); ++k)
            if (out[k].x == p.x && out[k].z == p.z) {
                out.resize(k);
                break;
            }
        out.push_back(p);
    }
    path = out;
}

// Drops inner nodes where the road would turn by more than about 70 degrees.
void RemoveSharpTurns(std::vector<Point>& nodes) {
    const float minCosine = 0.35f;
    for (size_t i = 1; i + 1 < nodes.size();) {
        const Point a = nodes[i - 1], b = nodes[i], c = nodes[i + 1];
        const float ax = b.x - a.x, az = b.z - a.z, bx = c.x - b.x, bz = c.z - b.z;
        const float lengths = std::sqrt((ax * ax + az * az) * (bx * bx + bz * bz));
        if (lengths > 0 && (ax * bx + az * bz) / lengths < minCosine) {
            nodes.erase(nodes.begin() + long(i));
            i = std::max<size_t>(1, i - 1);
        } else {
            ++i;
        }
    }
}

// Rounds the corners of the grid path (the ends stay).
void Smooth(std::vector<Point>& path, int32_t passes) {
    for (int32_t pass = 0; pass < passes; ++pass) {
        std::vector<Point> out = path;
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            out[i].x = 0.25f * path[i - 1].x + 0.5f * path[i].x + 0.25f * path[i + 1].x;
            out[i].z = 0.25f * path[i - 1].z + 0.5f * path[i].z + 0.25f * path[i + 1].z;
        }
        path = out;
    }
}

// Points at even steps along the polyline, ends included.
std::vector<Point> Resample(const std::vector<Point>& path, float spacing) {
    float total = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) total += Distance(path[i], path[i + 1]);
    const int32_t steps = std::max(1, int32_t(std::ceil(total / spacing)));
    const float step = total / float(steps);
    std::vector<Point> out{path.front()};
    size_t segment = 0;
    float walked = 0;  // length of the path before `segment`
    for (int32_t k = 1; k < steps; ++k) {
        const float target = step * float(k);
        while (segment + 1 < path.size() - 1 && walked + Distance(path[segment], path[segment + 1]) < target) {
            walked += Distance(path[segment], path[segment + 1]);
            ++segment;
        }
        const Point a = path[segment], b = path[segment + 1];
        const float length = Distance(a, b);
        const float t = length > 0 ? std::clamp((target - walked) / length, 0.0f, 1.0f) : 0.0f;
        out.push_back({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t});
    }
    out.push_back(path.back());
    return out;
}

// The steepest rise between consecutive nodes, over the plain ground.
float SteepestGrade(const Plan& plan, const std::vector<Point>& nodes) {
    float steepest = 0;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const float run = Distance(nodes[i], nodes[i + 1]) * wrp::CellSize;
        const float rise = std::fabs(plan.GroundHeight(nodes[i + 1]) - plan.GroundHeight(nodes[i]));
        if (run > 0) steepest = std::max(steepest, rise / run);
    }
    return steepest;
}

Point Resolve(const Plan& plan, const Waypoint& w) {
    if (w.onRoad < 0) return w.p;
    Point best = w.p;
    float bestDistance = 1e9f;
    for (Point node : plan.roads[size_t(w.onRoad)].nodes)
        if (Distance(node, w.p) < bestDistance) {
            bestDistance = Distance(node, w.p);
            best = node;
        }
    return best;
}

// The passable vertex nearest to p.
void NearestPassable(const Plan& plan, Point p, int32_t& z, int32_t& x) {
    float best = 1e9f;
    for (int32_t vz = std::max(1, int32_t(p.z) - 6); vz <= std::min(N - 2, int32_t(p.z) + 6); ++vz)
        for (int32_t vx = std::max(1, int32_t(p.x) - 6); vx <= std::min(N - 2, int32_t(p.x) + 6); ++vx) {
            const float d = Distance(p, {float(vx), float(vz)});
            if (d < best && Passable(plan, vz, vx)) {
                best = d;
                z = vz;
                x = vx;
            }
        }
}

Road BuildRoad(const Plan& plan, const NetDesign& design) {
    std::vector<Point> path;
    for (size_t i = 0; i + 1 < design.waypoints.size(); ++i) {
        int32_t fz = 0, fx = 0, tz = 0, tx = 0;
        NearestPassable(plan, Resolve(plan, design.waypoints[i]), fz, fx);
        NearestPassable(plan, Resolve(plan, design.waypoints[i + 1]), tz, tx);
        std::vector<Point> leg = FindPath(plan, fz, fx, tz, tx);
        if (leg.empty()) break;  // no way on: the road ends here rather than jump a cliff
        if (!path.empty()) leg.erase(leg.begin());
        path.insert(path.end(), leg.begin(), leg.end());
    }
    Road road;
    road.roadType = design.roadType;
    if (path.size() < 2) return road;
    RemoveLoops(path);
    // Smoothing can cut across a switchback; then less smoothing is used.
    for (int32_t passes : {4, 2, 1, 0}) {
        std::vector<Point> smooth = path;
        Smooth(smooth, passes);
        std::vector<Point> nodes = Resample(smooth, NodeSpacing);
        RemoveSharpTurns(nodes);
        road.nodes = Resample(nodes, NodeSpacing);
        RemoveSharpTurns(road.nodes);
        if (SteepestGrade(plan, road.nodes) <= MaxNodeGrade) return road;
    }
    // Still too steep somewhere: the road ends before that stretch.
    for (size_t i = 0; i + 1 < road.nodes.size(); ++i)
        if (SteepestGrade(plan, {road.nodes[i], road.nodes[i + 1]}) > MaxNodeGrade) {
            road.nodes.resize(i + 1);
            break;
        }
    return road;
}

std::vector<NetDesign> Designs(const Plan& plan) {
    const auto& v = plan.villages;
    const auto& f = plan.farms;
    return {
        // The main road from the south coast past the start through the first village, then
        // west between the hills to the farm by the lake.
        {0, {{v[3].centre}, {{55.0f, 50.0f}}, {{54.5f, 59.0f}}, {v[0].centre}, {{42.0f, 63.5f}}, {f[3]}}},
        // Lanes from the west and east villages join it; one leads on to the north-east.
        {1, {{v[2].centre}, {f[0]}, {{53.0f, 54.0f}, 0}}},
        {1, {{v[1].centre}, {f[1]}, {{56.0f, 50.0f}, 0}}},
        {1, {{{53.0f, 64.0f}, 0}, {{72.0f, 62.0f}}, {v[4].centre}}},
        // Gravel tracks to the farms, along the lake and into the foothills.
        {2, {{{40.0f, 64.0f}, 0}, {{40.0f, 69.5f}}, {{44.0f, 76.0f}}}},
        {2, {{v[4].centre, 3}, {f[5]}, {{64.0f, 77.0f}}}},
        {2, {{v[1].centre, 2}, {f[2]}}},
        {2, {{v[3].centre, 0}, {f[4]}}},
        {2, {{v[2].centre, 1}, {f[6]}}},
    };
}

}  // namespace

void BuildRoads(Plan& plan) {
    // Junctions name earlier roads by their place in this list, so failed ones stay (empty).
    for (const NetDesign& design : Designs(plan)) plan.roads.push_back(BuildRoad(plan, design));
}

void MakeNets(Plan& plan) {
    for (const Road& road : plan.roads) {
        if (road.nodes.size() < 2) continue;
        wrp::Net net;
        net.roadType = road.roadType;
        const bool track = road.roadType == 2;
        net.name = track ? TexTrack : TexRoad;
        const float width = road.roadType == 0 ? 0.25f : road.roadType == 1 ? 0.18f
                                                                            : 0.12f;
        net.slopeWidth0 = width;
        net.slopeWidth1 = width + (track ? 0.0f : 0.12f);
        net.slopeHeight1 = 1.0f;
        net.textureScale = track ? 3.0f : 1.2f;
        // The derived fields as the program works them out on loading, so that a saved
        // world gives back the same bytes.
        double pathLength = 0;
        for (size_t i = 0; i < road.nodes.size(); ++i) {
            wrp::NetNode node;
            node.x = road.nodes[i].x;
            node.z = road.nodes[i].z;
            node.width = width;
            node.height = road.roadType == 0 ? 0.5f : road.roadType == 1 ? 0.35f
                                                                         : 0.0f;
            node.outerWidth = net.slopeWidth1;  // the height stays below slopeHeight1
            if (i > 0) {
                const float dx = node.x - net.nodes[i - 1].x, dz = node.z - net.nodes[i - 1].z;
                pathLength += std::sqrt(double(dx) * dx + double(dz) * dz);
            }
            node.v = float(double(net.textureScale) * pathLength);
            net.nodes.push_back(node);
        }
        plan.world.nets.push_back(net);
    }
}

}  // namespace worldgen
