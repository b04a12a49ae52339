// SPDX-License-Identifier: GPL-3.0-or-later
// The ground set: base textures and transitions join without seams, and the whole data set
// comes out the same, byte for byte, on every run.
#include "mkdata/ground_textures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "mkdata/generator.h"
#include "test_folder.h"

// Each entry is called below with a folder path and its result is asserted true; iterating the
// std::map runs the generators in name order.
std::map<std::string, GeneratorFunction>& Generators();

namespace {

using content::Ground;

// Built once per test program and shared by both ground-set tests. MakeGroundKind is called for k
// from 0 up to GroundCount - 1 in order, so the vector index equals the Ground value that the
// tests look up.
const std::vector<GroundKindSet>& Kinds() {
    static const std::vector<GroundKindSet> kinds = [] {
        std::vector<GroundKindSet> made;
        for (int32_t k = 0; k < content::GroundCount; ++k) made.push_back(MakeGroundKind(Ground(k)));
        return made;
    }();
    return kinds;
}

// Reads texel (x, y) row by row through the palette; for example, x = 3, y = 2 in a level 64 wide
// reads indices[131].
uint32_t Colour(const std::vector<uint32_t>& palette, const PacImage& level, int x, int y) {
    return palette[level.indices[size_t(y * level.width + x)]];
}

// The corners of each edge, in mask bits, and the texels within `depth` of it.
struct Edge {
    int cornerA, cornerB;
    bool Holds(int x, int y, int size, int depth) const;
};
// Holds tells the edges apart by these exact corner pairs, so the table and Holds must change
// together.
constexpr Edge Edges[] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};  // top, bottom, left, right
// {0, 1} is the top edge, a cornerA of 2 only occurs in {2, 3} (bottom), and a cornerB of 2 only
// in {0, 2} (left). Any other pair, here {1, 3}, falls through to the right edge, and so would any
// pair newly added to Edges.
bool Edge::Holds(int x, int y, int size, int depth) const {
    if (cornerA == 0 && cornerB == 1) return y < depth;
    if (cornerA == 2) return y >= size - depth;
    if (cornerB == 2) return x < depth;
    return x >= size - depth;
}

TEST(GroundSet, TransitionsHoldTheNeighbouringBaseTextureAlongEveryEdge) {
    for (int32_t pair = 0; pair < content::TransitionPairCount; ++pair) {
        const content::KindPair kinds = content::TransitionPairs[pair];
        const GroundKindSet& top = Kinds()[size_t(kinds.top)];
        const GroundKindSet& base = Kinds()[size_t(kinds.base)];
        // Masks run from 1 to MasksPerPair inclusive; mask 0 is never generated.
        for (uint8_t mask = 1; mask <= content::MasksPerPair; ++mask) {
            const IndexedTexture t = MakeTransition(top, base, pair, mask);
            ASSERT_LE(t.palette.size(), 256u);
            ASSERT_EQ(t.levels.size(), base.variants[0].size());
            for (const Edge& e : Edges) {
                // Example, mask 0b0011: corners 0 and 1 are set, so the top edge must show the top
                // kind; corners 2 and 3 are clear, so the bottom edge must show the base kind; the
                // left (0, 2) and right (1, 3) edges are mixed and are skipped.
                const int a = (mask >> e.cornerA) & 1, b = (mask >> e.cornerB) & 1;
                if (a != b) continue;  // a mixed edge: the neighbour shares its corners and mask
                const GroundKindSet& kind = a ? top : base;
                int wrong = 0;
                for (size_t k = 0; k < t.levels.size(); ++k) {
                    const PacImage& level = t.levels[k];
                    // The band depth is taken per mip level from that level's own width, so
                    // smaller levels get thinner bands.
                    const int depth = FrameTexels(level.width, TransitionFrame);
                    // Each texel in the band is compared with variant 0 of the chosen kind at the
                    // same level k, and every mismatch counts once.
                    for (int y = 0; y < level.height; ++y)
                        for (int x = 0; x < level.width; ++x)
                            wrong += e.Holds(x, y, level.width, depth) &&
                                     Colour(t.palette, level, x, y) != Colour(kind.palette, kind.variants[0][k], x, y);
                }
                EXPECT_EQ(wrong, 0) << "pair " << pair << " mask " << int(mask) << " edge " << e.cornerA << e.cornerB;
            }
        }
    }
}

TEST(GroundSet, VariantsShareTheirFrameAndDifferInside) {
    for (int32_t k = 0; k < content::GroundCount; ++k) {
        const GroundKindSet& kind = Kinds()[size_t(k)];
        // Every kind must have exactly as many variants as VariantCount says, and each level-0
        // texture must be GroundTexels wide.
        ASSERT_EQ(int32_t(kind.variants.size()), content::VariantCount(Ground(k)));
        EXPECT_LE(kind.palette.size(), 128u);
        EXPECT_EQ(kind.variants[0][0].width, GroundTexels);
        if (Ground(k) == Ground::Field) continue;  // ploughed or in grain: never side by side
        for (size_t v = 1; v < kind.variants.size(); ++v) {
            int frameWrong = 0, insideDiffer = 0;
            for (size_t l = 0; l < kind.variants[0].size(); ++l) {
                const PacImage &first = kind.variants[0][l], &other = kind.variants[v][l];
                const int size = first.width, depth = FrameTexels(size, VariantFrame);
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        // A texel is in the frame when its distance to the nearest border is less
                        // than depth; with size 64 and depth 4, x = 2 and x = 60 (64 - 1 - 60 = 3)
                        // are frame, and x = 59 is not.
                        const bool frame = std::min({x, y, size - 1 - x, size - 1 - y}) < depth;
                        const bool same = first.indices[size_t(y * size + x)] == other.indices[size_t(y * size + x)];
                        frameWrong += frame && !same;
                        insideDiffer += !frame && !same;
                    }
            }
            EXPECT_EQ(frameWrong, 0) << "kind " << k << " variant " << v;
            // Counted over all levels together, more than an eighth of a full-size texture's
            // texels must differ inside the frame, so a variant that is nearly a copy fails.
            EXPECT_GT(insideDiffer, GroundTexels * GroundTexels / 8) << "kind " << k << " variant " << v;
        }
    }
}

// Keys are paths relative to root, so two runs written to differently named folders can be
// compared file by file; only regular files are read.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), root).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Every file, compared whole (what equal checksums of them would show, and stricter).
TEST(GeneratedData, EveryFileTheSameOnEveryRun) {
    // Two separate folders keep the second run from seeing or reusing the first run's output.
    const TestFolder a("ostrel-data-run-a"), b("ostrel-data-run-b");
    for (const auto& [name, generate] : Generators()) {
        ASSERT_TRUE(generate(a.Path())) << name;
        ASSERT_TRUE(generate(b.Path())) << name;
    }
    const auto first = FilesUnder(a.Path()), second = FilesUnder(b.Path());
    // More files than paint slots is a floor that catches a run which writes almost nothing.
    EXPECT_GT(first.size(), size_t(content::PaintSlotCount));
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) {
        const auto other = second.find(path);
        ASSERT_NE(other, second.end()) << path;
        EXPECT_TRUE(bytes == other->second) << path << " differs between runs";
    }
}

}  // namespace
