// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/terrain_paint_kinds.h"

#include <algorithm>

#include "content/terrain_noise.h"

namespace content {
namespace {

// Turns a grid of ground kinds into texture slots and back. CellSlots visits each cell. CellSlot
// reads the cell's four corner kinds through CornerKind, picks a variant and passes both to
// SlotForCorners. SlotForCorners lifts the deepest corner kind to its parent until one kind or a
// known pair is left. DescribeSlot inverts the slot layout built from Kinds and BaseOrder, and the
// naming functions and KindsOfSlots read slots only through it. N is the grid's side, with cell
// (z, x) at z * N + x.
constexpr int32_t N = 128;

struct KindInfo {
    const char* name;  // in file and rule names
    int32_t variants;  // base textures
    Ground corner;     // what the kind counts as at its corners
    Ground parent;     // the kind it falls back to where its transitions run out
    int32_t depth;     // steps to grass along the parents
};

// Indexed by Ground, so the rows must stay in enum order. Depth counts the parent steps to grass,
// and KindToLift uses it to lift far kinds first: water goes to shore, then sand, then grass, so
// its depth is 3.
constexpr KindInfo Kinds[GroundCount] = {
    {"grass", 3, Ground::Grass, Ground::Grass, 0},
    {"meadow", 3, Ground::Meadow, Ground::Grass, 1},
    {"field", 2, Ground::Grass, Ground::Grass, 0},
    {"forest", 3, Ground::Forest, Ground::Grass, 1},
    {"conifer", 3, Ground::Conifer, Ground::Grass, 1},
    {"sand", 3, Ground::Sand, Ground::Grass, 1},
    {"scree", 3, Ground::Scree, Ground::Rock, 2},
    {"rock", 3, Ground::Rock, Ground::Grass, 1},
    {"cliff", 1, Ground::Rock, Ground::Grass, 1},
    {"snow", 3, Ground::Snow, Ground::Rock, 2},
    {"shore", 3, Ground::Shore, Ground::Sand, 2},
    {"water", 1, Ground::Water, Ground::Shore, 3},
};

// Base slots follow water in this order.
constexpr Ground BaseOrder[] = {Ground::Shore, Ground::Sand, Ground::Grass, Ground::Meadow,
                                Ground::Field, Ground::Forest, Ground::Conifer, Ground::Scree,
                                Ground::Rock, Ground::Cliff, Ground::Snow};

constexpr const KindInfo& Info(Ground kind) { return Kinds[size_t(kind)]; }

// Water takes slot 0 and the other kinds follow from slot 1, each after the variants of those
// before it: shore 1-3, sand 4-6, grass 7-9 and so on, until snow ends at 30, which the
// static_assert below ties to BaseSlotCount.
constexpr int16_t FirstBaseSlot(Ground kind) {
    if (kind == Ground::Water) return WaterSlot;
    int16_t slot = 1;
    for (Ground k : BaseOrder) {
        if (k == kind) return slot;
        slot = int16_t(slot + Info(k).variants);
    }
    return slot;
}

// Matches the two kinds in either order, so the caller need not know which is top; gives -1 when
// no transition joins them.
int32_t PairIndex(Ground a, Ground b) {
    for (int32_t i = 0; i < TransitionPairCount; ++i) {
        const KindPair p = TransitionPairs[i];
        if ((p.top == a && p.base == b) || (p.top == b && p.base == a)) return i;
    }
    return -1;
}

// Upper-cases by ASCII offset, so a name must begin with a lower-case letter.
std::string Capitalised(const char* name) {
    std::string s = name;
    s[0] = char(s[0] - 'a' + 'A');
    return s;
}

// The distinct kinds among the corners, in order of precedence.
std::vector<Ground> KindsAt(const Corners& corners) {
    std::vector<Ground> kinds(corners.begin(), corners.end());
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

// The corner kind to give up next: the one furthest from grass, the lower one on a tie.
Ground KindToLift(const std::vector<Ground>& kinds) {
    Ground lift = kinds[0];
    for (Ground k : kinds)
        if (Info(k).depth > Info(lift).depth) lift = k;
    return lift;
}

}  // namespace

static_assert(std::size(Kinds) == size_t(GroundCount));
static_assert(FirstBaseSlot(Ground::Snow) + Info(Ground::Snow).variants == BaseSlotCount);

int32_t VariantCount(Ground kind) { return Info(kind).variants; }

int16_t BaseSlot(Ground kind, int32_t variant) {
    // The clamp lets a variant chosen for another kind still land in this kind's range; for
    // example, cliff with variant 2 gives slot 27.
    return int16_t(FirstBaseSlot(kind) + std::clamp(variant, 0, VariantCount(kind) - 1));
}

int16_t TransitionSlot(int32_t pair, uint8_t mask) {
    // Mask 1 is a pair's first slot: pair 8 (sand over grass) with mask 3 gives 31 + 112 + 2 =
    // 145.
    return int16_t(BaseSlotCount + pair * MasksPerPair + (int32_t(mask) - 1));
}

SlotInfo DescribeSlot(int16_t slot) {
    if (slot == WaterSlot) return {Ground::Water, 0, -1, 0};
    // Slot 145 gives t = 114, pair 8 and mask 114 % 14 + 1 = 3; the kind reported is the pair's
    // top.
    if (slot >= BaseSlotCount && slot < PaintSlotCount) {
        const int32_t t = slot - BaseSlotCount;
        const int32_t pair = t / MasksPerPair;
        return {TransitionPairs[pair].top, 0, pair, uint8_t(t % MasksPerPair + 1)};
    }
    for (Ground k : BaseOrder) {
        const int16_t first = FirstBaseSlot(k);
        if (slot >= first && slot < first + Info(k).variants) return {k, slot - first, -1, 0};
    }
    return {Ground::Grass, 0, -1, 0};
}

std::string DefaultSlotFile(int16_t slot) {
    const SlotInfo s = DescribeSlot(slot);
    // Variants count from 1 in file names, so slot 8 (grass variant 1) is data\grass2.pac; a
    // transition names top, base and mask, so slot 145 is data\sand-grass3.pac.
    if (s.pair < 0) return std::string("data\\") + Info(s.kind).name + std::to_string(s.variant + 1) + ".pac";
    const KindPair p = TransitionPairs[s.pair];
    return std::string("data\\") + Info(p.top).name + "-" + Info(p.base).name + std::to_string(s.mask) + ".pac";
}

std::string SlotRuleName(int16_t slot) {
    const SlotInfo s = DescribeSlot(slot);
    if (s.pair >= 0) {
        const KindPair p = TransitionPairs[s.pair];
        return Capitalised(Info(p.top).name) + "-" + Capitalised(Info(p.base).name) + std::to_string(s.mask);
    }
    // The kinds with one base texture go by the kind's name alone.
    if (VariantCount(s.kind) == 1) return Capitalised(Info(s.kind).name);
    return Capitalised(Info(s.kind).name) + std::to_string(s.variant + 1);
}

Ground CornerKind(const KindGrid& kinds, int32_t vz, int32_t vx) {
    Ground corner = Ground::Grass;
    for (int32_t z = vz - 1; z <= vz; ++z)
        for (int32_t x = vx - 1; x <= vx; ++x) {
            // Cells beyond the grid count as water, the highest kind, so every vertex on the
            // grid's rim becomes a water corner.
            const bool inside = z >= 0 && x >= 0 && z < N && x < N;
            const Ground k = inside ? Info(kinds[size_t(z * N + x)]).corner : Ground::Water;
            corner = std::max(corner, k);
        }
    return corner;
}

Corners CellCorners(const KindGrid& kinds, int32_t z, int32_t x) {
    return {CornerKind(kinds, z, x), CornerKind(kinds, z, x + 1), CornerKind(kinds, z + 1, x),
            CornerKind(kinds, z + 1, x + 1)};
}

int16_t SlotForCorners(Ground own, const Corners& given, int32_t variant) {
    // Water stays water, so the program keeps drawing it with waves; fields keep their edge.
    if (own == Ground::Water || own == Ground::Field) return BaseSlot(own, variant);
    Corners corners = given;
    // Each round either returns or moves every corner of the deepest kind one parent closer to
    // grass. With corners water, water, grass, grass, water becomes shore and then sand, and sand
    // over grass with mask 3 gives slot 145.
    for (std::vector<Ground> kinds = KindsAt(corners);; kinds = KindsAt(corners)) {
        if (kinds.size() == 1) {
            // A cliff cell whose corners are all rock keeps its own face texture, because cliff
            // counts as rock at its corners.
            const bool cliff = own == Ground::Cliff && kinds[0] == Ground::Rock;
            return BaseSlot(cliff ? Ground::Cliff : kinds[0], variant);
        }
        if (kinds.size() == 2) {
            if (const int32_t pair = PairIndex(kinds[0], kinds[1]); pair >= 0) {
                uint8_t mask = 0;
                // Bit i is set where corner i holds the pair's top. Two distinct kinds leave at
                // least one bit set and one clear, so the mask stays within 1..14.
                for (int32_t i = 0; i < 4; ++i)
                    if (corners[size_t(i)] == TransitionPairs[pair].top) mask = uint8_t(mask | 1 << i);
                return TransitionSlot(pair, mask);
            }
        }
        const Ground lift = KindToLift(kinds);
        for (Ground& c : corners)
            if (c == lift) c = Info(lift).parent;
    }
}

int32_t ChooseVariant(Ground kind, int32_t z, int32_t x, uint32_t seed) {
    const int32_t count = VariantCount(kind);
    // Fields come in blocks of 3 x 2 cells, each ploughed or in grain as a whole.
    const float choice = kind == Ground::Field ? HashUnit(uint32_t(x / 3), uint32_t(z / 2), seed + 8)
                                               : HashUnit(uint32_t(x), uint32_t(z), seed + 31);
    // The min keeps a choice at the very top of the unit range within count - 1.
    return std::min(int32_t(choice * float(count)), count - 1);
}

int16_t CellSlot(const KindGrid& kinds, int32_t z, int32_t x, uint32_t seed) {
    const Ground own = kinds[size_t(z * N + x)];
    const Corners corners = CellCorners(kinds, z, x);
    // A cell wholly of another kind takes that kind's variant for the cell.
    Ground drawn = own;
    const bool oneKind = std::all_of(corners.begin(), corners.end(), [&](Ground c) { return c == corners[0]; });
    if (oneKind && own != Ground::Water && own != Ground::Field)
        drawn = own == Ground::Cliff && corners[0] == Ground::Rock ? Ground::Cliff : corners[0];
    return SlotForCorners(own, corners, ChooseVariant(drawn, z, x, seed));
}

std::vector<int16_t> CellSlots(const KindGrid& kinds, uint32_t seed) {
    std::vector<int16_t> slots(size_t(N * N));
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) slots[size_t(z * N + x)] = CellSlot(kinds, z, x, seed);
    return slots;
}

KindGrid KindsOfSlots(const std::vector<int16_t>& slots) {
    KindGrid kinds(slots.size(), Ground::Grass);
    for (size_t i = 0; i < slots.size(); ++i) {
        const SlotInfo s = DescribeSlot(slots[i]);
        // A transition cell reads back as its pair's base, the lower kind; slots outside the
        // layout read back as grass through DescribeSlot.
        kinds[i] = s.pair < 0 ? s.kind : TransitionPairs[s.pair].base;
    }
    return kinds;
}

}  // namespace content
